// The resource list "files.txt": a header "version|N|TEXT", then one
// "path|md5|sizeKB" line per file. Parsing is strict where the updater acts on
// the values, and every path is checked before it touches the disk: a list
// comes from the package or the network, and nothing it names may land
// outside the data folder. Validation makes no file-system call per entry:
// each folder the list names is resolved once, so a list of millions of
// entries is checked in about a second.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace GameWork {

// How a list names a file's content.
enum class HashKind { Md5 };

// One entry of a list: views of the list's text, valid while the text lives.
struct ResourceEntry {
    static constexpr HashKind kHash = HashKind::Md5;

    std::string_view path;  // relative, "/" separated, trimmed
    std::string_view md5;   // 32 hex digits, either case
    float sizeKb = 0;

    // The listed digest in the text form digests are compared in.
    std::string Digest() const { return DigestText(md5); }
    // A digest's text form: lower-case hex, as hex digits compare case-insensitively.
    static std::string DigestText(std::string_view hex);
    // A file's digest in that form; "" (and an error logged) when it cannot be read.
    static std::string DigestOfFile(const std::string& path);
};

// A file on disk against the entry that lists it.
struct FileCheck {
    bool matches = false;
    std::string digest;  // the file's; "" when it cannot be read
};

// The one place that decides whether the file at path is the one entry lists.
FileCheck VerifyFile(const std::string& path, const ResourceEntry& entry);

class ResourceList {
public:
    // The main list of an update attempt: its header is read at once.
    bool SetMain(const std::string& text, std::string& error);
    // A game list's entries join the main list (its header and empty lines do not).
    void AddGameList(const std::string& text);
    // Checks every entry of the combined list: fields, MD5, size, path safety,
    // duplicates, file/folder clashes, reserved names, an entry named like
    // another's partial download ("X.part", "X.part.validator"), and that each folder
    // stays inside dataPath once symbolic links are resolved (an entry that is
    // an existing link must lead inside too). On success
    // Entries() holds them in list order; on failure error names the first
    // refused entry.
    bool Validate(const std::string& dataPath, const std::vector<std::string>& reservedNames, std::string& error);

    int Version() const { return version_; }
    const std::string& Title() const { return title_; }
    // Pieces of the combined list after the header, empty ones included.
    int PieceCount() const { return pieceCount_; }
    const std::vector<ResourceEntry>& Entries() const { return entries_; }

    // Splits at every sep, keeping every piece (empty ones too).
    static std::vector<std::string> Split(const std::string& s, char sep);
    // Splits at line feeds, keeping every piece (an empty last one too).
    static std::vector<std::string> SplitPieces(const std::string& text);
    // Field 1 of the header as a 32-bit decimal integer (white space allowed) and field 2.
    static bool ParseHeader(const std::string& line, int& version, std::string& text, std::string& error);
    // One entry line: at least three fields, a safe path, a 32-digit MD5, a size that fits.
    // The entry views line.
    static bool ParseEntry(std::string_view line, ResourceEntry& entry, std::string& error);
    // ResourceEntry::DigestText.
    static std::string LowerHex(std::string_view md5) { return ResourceEntry::DigestText(md5); }
    // Refuses absolute paths, drive prefixes, backslashes, empty, "." and ".."
    // segments, control characters and names no file system can hold.
    static bool IsSafeRelativePath(std::string_view path, std::string& why);
    // dataPath + path, checked to stay inside dataPath once symbolic links are resolved.
    static bool ResolveInside(const std::string& dataPath, const std::string& path, std::string& error);
    // Outside input as log lines quote it: cut to a bounded length.
    static std::string Quote(std::string_view text);

    static std::string Trim(const std::string& s);
    static bool ParseInt32(const std::string& s, int& value);
    static bool ParseFloat(const std::string& s, float& value);

private:
    void addPieces(std::string_view text, bool countEmpty);

    int version_ = 0;
    std::string title_;
    int pieceCount_ = 0;
    // The non-empty pieces: views of the caller's texts, which must outlive the list.
    std::vector<std::string_view> lines_;
    std::vector<ResourceEntry> entries_;
};

}  // namespace GameWork
