#include "startup/ResourceList.h"

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "engine/hash/Md5.h"
#include "engine/platform/Log.h"
#include "engine/web/PartialDownload.h"
#include "util/ListText.h"

namespace GameWork {

namespace fs = std::filesystem;

namespace {

// Longest text, in bytes, that Quote passes through uncut.
constexpr size_t kQuoteLimit = 200;
// What a Linux file system can hold: longer names fail at the download anyway.
constexpr size_t kMaxSegment = 255;
// Also caps the header line in SetMain and ParseHeader.
constexpr size_t kMaxPath = 4095;

std::string_view trimView(std::string_view s) { return ListText::TrimView(s); }

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isMd5(std::string_view s) {
    if (s.size() != 32) return false;
    for (char c : s)
        if (!isHexDigit(c)) return false;
    return true;
}

// A decimal size in kilobytes that fits the float the progress display adds up.
bool parseSize(std::string_view s, float& out) {
    // from_chars accepts neither leading white space nor a plus sign, so both are removed first.
    s = trimView(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    double v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The pointer test refuses trailing text such as "12.5KB". from_chars also reads "inf" and
    // "nan", hence the finite test, and the range test must come before the cast, since converting
    // a double beyond float's range is undefined.
    if (ec != std::errc() || ptr != s.data() + s.size() || !std::isfinite(v) || v < 0 || v > FLT_MAX) return false;
    out = static_cast<float>(v);
    return true;
}

// Fills e field by field, so after a false return it may hold part of a refused line; use it only
// on success.
bool parseEntryView(std::string_view line, ResourceEntry& e, std::string& error) {
    const size_t a = line.find('|');
    // Without a first bar, b takes over npos, so the one test below covers both missing bars.
    const size_t b = a == std::string_view::npos ? a : line.find('|', a + 1);
    if (b == std::string_view::npos) {
        error = "resource list entry has fewer than three fields: " + ResourceList::Quote(line);
        return false;
    }
    const size_t c = line.find('|', b + 1);
    e.path = trimView(line.substr(0, a));
    e.md5 = trimView(line.substr(a + 1, b - a - 1));
    std::string why;
    if (!ResourceList::IsSafeRelativePath(e.path, why)) {
        error = "unsafe path in resource list (" + why + "): " + ResourceList::Quote(line);
        return false;
    }
    if (!isMd5(e.md5)) {
        error = "resource list entry has an MD5 that is not 32 hex digits: " + ResourceList::Quote(line);
        return false;
    }
    // The size ends at a third bar if there is one, otherwise at the end of the line. Fields after
    // a third bar are ignored, so "a|md5|5|x" has size 5.
    if (!parseSize(line.substr(b + 1, c == std::string_view::npos ? c : c - b - 1), e.sizeKb)) {
        error = "resource list entry has a size that is not a number of kilobytes: " + ResourceList::Quote(line);
        return false;
    }
    return true;
}

// Compares text only, so both sides must already be resolved, and rootText must end in "/":
// without it "/data/res2/x" would count as inside "/data/res". The root itself is not inside.
bool insideRoot(const std::string& rootText, const fs::path& full) {
    const std::string text = full.string();
    return text.size() > rootText.size() && text.compare(0, rootText.size(), rootText) == 0;
}

}  // namespace

std::vector<std::string> ResourceList::Split(const std::string& s, char sep) { return ListText::Split(s, sep); }

std::string ResourceList::Trim(const std::string& s) { return ListText::Trim(s); }

// A text of 250 ASCII bytes becomes its first 200 followed by "... (250 bytes)". The cut moves
// back while the first dropped byte continues a character, so the kept part can be slightly
// shorter.
std::string ResourceList::Quote(std::string_view text) {
    if (text.size() <= kQuoteLimit) return std::string(text);
    size_t cut = kQuoteLimit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a UTF-8 character
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Writes value only on success. The whole trimmed text must be used up, so "12a" fails, and
// 2147483648 fails as out of range.
bool ResourceList::ParseInt32(const std::string& s, int& value) {
    const std::string t = Trim(s);
    if (t.empty()) return false;
    const char* begin = t.data();
    if (*begin == '+') ++begin;
    int v = 0;
    auto [ptr, ec] = std::from_chars(begin, t.data() + t.size(), v);
    if (ec != std::errc() || ptr != t.data() + t.size()) return false;
    value = v;
    return true;
}

bool ResourceList::ParseFloat(const std::string& s, float& value) {
    const std::string t = Trim(s);
    if (t.empty()) return false;
    char* end = nullptr;
    // strtod reports range errors through errno but does not reset it, so a value left by an
    // earlier call would refuse a good number.
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() + t.size() || errno == ERANGE || !std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    value = static_cast<float>(v);
    return true;
}

std::vector<std::string> ResourceList::SplitPieces(const std::string& text) { return Split(text, '\n'); }

// "version|12|Spring" gives version 12 and text "Spring"; without a third field the text is empty.
// Field 0 is not compared with anything. Both outputs stay untouched on failure.
bool ResourceList::ParseHeader(const std::string& line, int& version, std::string& text, std::string& error) {
    // Splits at most kMaxPath bytes, so an overlong line is not copied whole before it is refused.
    const auto f = Split(line.substr(0, std::min(line.size(), kMaxPath)), '|');
    if (line.size() > kMaxPath || f.size() < 2 || !ParseInt32(f[1], version)) {
        error = "malformed resource list header: " + Quote(line);
        return false;
    }
    text = f.size() > 2 ? f[2] : "";
    return true;
}

// Judges the text alone, without looking at the disk; links are the business of ResolveInside and
// Validate. why is set only when the path is refused.
bool ResourceList::IsSafeRelativePath(std::string_view path, std::string& why) {
    if (path.empty()) {
        why = "empty path";
        return false;
    }
    if (path.size() > kMaxPath) {
        why = "path longer than " + std::to_string(kMaxPath) + " bytes";
        return false;
    }
    // unsigned char keeps UTF-8 bytes above 0x7F from turning negative and being taken for control
    // characters.
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7F) {
            why = "control character in path";
            return false;
        }
        // The loop below splits at "/" only, so a backslash used as a separator would hide
        // segments from it.
        if (c == '\\') {
            why = "backslash in path";
            return false;
        }
    }
    if (path.front() == '/') {
        why = "absolute path";
        return false;
    }
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
        why = "drive prefix";
        return false;
    }
    if (path.back() == '/') {
        why = "names a folder";
        return false;
    }
    size_t start = 0;
    for (;;) {
        const size_t at = path.find('/', start);
        const std::string_view seg = path.substr(start, at == std::string_view::npos ? at : at - start);
        // "a//b" and "a/b" would be two entries for one file.
        if (seg.empty()) {
            why = "empty path segment";
            return false;
        }
        // Whole segments are compared, so "a/../b" is refused while names such as "..." or "..a"
        // pass.
        if (seg == ".." || seg == ".") {
            why = "\"" + std::string(seg) + "\" segment";
            return false;
        }
        if (seg.size() > kMaxSegment) {
            why = "path segment longer than " + std::to_string(kMaxSegment) + " bytes";
            return false;
        }
        if (at == std::string_view::npos) return true;
        start = at + 1;
    }
}

// Checks a single path, with two resolutions for each call; Validate does its own check by folder
// instead.
bool ResourceList::ResolveInside(const std::string& dataPath, const std::string& path, std::string& error) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(dataPath), ec);
    if (ec) {
        error = "cannot resolve the data folder " + dataPath;
        return false;
    }
    // weakly_canonical follows links in the part that exists and normalises the rest, so a file
    // not yet downloaded can be checked too.
    const fs::path full = fs::weakly_canonical(root / path, ec);
    if (ec) {
        error = "cannot resolve " + Quote(path);
        return false;
    }
    std::string rootText = root.string();
    if (rootText.empty() || rootText.back() != '/') rootText += '/';
    if (!insideRoot(rootText, full)) {
        error = "path leaves the data folder: " + Quote(path);
        return false;
    }
    return true;
}

bool ResourceList::ParseEntry(std::string_view line, ResourceEntry& entry, std::string& error) {
    return parseEntryView(line, entry, error);
}

std::string ResourceEntry::DigestText(std::string_view hex) {
    std::string out(hex);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string ResourceEntry::DigestOfFile(const std::string& path) {
    static_assert(kHash == HashKind::Md5, "the digest below is the list's hash");
    std::string error;
    std::string digest = engine::Md5::ofFile(path, &error);
    if (digest.empty()) engine::Log::error("error:md5file() fail," + error + ": " + path);
    return digest;
}

FileCheck VerifyFile(const std::string& path, const ResourceEntry& entry) {
    FileCheck check;
    check.digest = ResourceEntry::DigestOfFile(path);
    check.matches = !check.digest.empty() && check.digest == entry.Digest();
    return check;
}

// After a bad header no lines are left, while version_ and title_ keep their former values.
bool ResourceList::SetMain(const std::string& text, std::string& error) {
    lines_.clear();
    entries_.clear();
    pieceCount_ = 0;
    const std::string_view all(text);
    const size_t end = all.find('\n');
    const std::string_view header = all.substr(0, end);
    if (header.size() > kMaxPath) {
        error = "malformed resource list header: " + Quote(header);
        return false;
    }
    if (!ParseHeader(std::string(header), version_, title_, error)) return false;
    // A text without a line feed is all header and has no pieces. "H\na\n" counts two pieces, "a"
    // and the empty one after the last line feed, but keeps one line.
    if (end != std::string_view::npos) addPieces(all.substr(end + 1), true);
    return true;
}

// The first line is skipped unread, and a text without a line feed adds nothing. Entries() does
// not change until the next Validate.
void ResourceList::AddGameList(const std::string& text) {
    const size_t end = text.find('\n');
    if (end != std::string::npos) addPieces(std::string_view(text).substr(end + 1), false);
}

// Empty pieces never become lines; countEmpty decides only whether they are counted. "a\n\nb\n"
// keeps two lines either way and adds 4 or 2 to pieceCount_. Lines are stored untrimmed, as
// parsing trims each field.
void ResourceList::addPieces(std::string_view text, bool countEmpty) {
    size_t start = 0;
    for (;;) {
        const size_t at = text.find('\n', start);
        const std::string_view piece = text.substr(start, at == std::string_view::npos ? at : at - start);
        const bool empty = trimView(piece).empty();
        if (!empty) lines_.push_back(piece);
        if (!empty || countEmpty) ++pieceCount_;
        if (at == std::string_view::npos) return;
        start = at + 1;
    }
}

namespace {

// The listed paths by hash, open addressing over entry numbers: no allocation per entry.
class PathIndex {
public:
    explicit PathIndex(const std::vector<ResourceEntry>& views) : views_(views) {
        while (capacity_ < views.size() * 2) capacity_ <<= 1;
        slots_.assign(capacity_, 0);
    }
    bool contains(std::string_view path) const {
        for (size_t h = hashOf_(path) & (capacity_ - 1); slots_[h]; h = (h + 1) & (capacity_ - 1))
            if (views_[slots_[h] - 1].path == path) return true;
        return false;
    }
    // False when the path of entry i is already in.
    bool insert(size_t i) {
        const std::string_view path = views_[i].path;
        size_t h = hashOf_(path) & (capacity_ - 1);
        for (; slots_[h]; h = (h + 1) & (capacity_ - 1))
            if (views_[slots_[h] - 1].path == path) return false;
        slots_[h] = static_cast<uint32_t>(i + 1);
        return true;
    }

private:
    const std::vector<ResourceEntry>& views_;
    size_t capacity_ = 16;
    std::vector<uint32_t> slots_;  // entry number + 1, 0 = free
    std::hash<std::string_view> hashOf_;
};

using Partials = std::unordered_map<std::string, std::string_view>;
using FolderFirsts = std::unordered_map<std::string_view, size_t>;

bool parseEntries(const std::vector<std::string_view>& lines, const std::vector<std::string>& reservedNames,
                  std::vector<ResourceEntry>& views, PathIndex& index, Partials& partials, std::string& error) {
    const std::unordered_set<std::string_view> reserved(reservedNames.begin(), reservedNames.end());
    for (size_t i = 0; i < lines.size(); ++i) {
        ResourceEntry& e = views[i];
        if (!parseEntryView(lines[i], e, error)) return false;
        if (std::string target; engine::PartialDownload::IsPartialName(e.path, &target))
            partials.emplace(std::move(target), e.path);
        if (reserved.count(e.path)) {
            error = "resource list names a file of the updater itself: " + ResourceList::Quote(lines[i]);
            return false;
        }
        if (!index.insert(i)) {
            error = "resource list names a path twice: " + ResourceList::Quote(lines[i]);
            return false;
        }
    }
    return true;
}

// Folder -> the first entry below it. Lists group their files by folder, so
// a run of entries in one folder costs one comparison each.
FolderFirsts parentFolders(const std::vector<ResourceEntry>& views) {
    FolderFirsts parents;
    std::string_view lastParent;
    bool haveLast = false;
    for (size_t i = 0; i < views.size(); ++i) {
        const std::string_view path = views[i].path;
        const size_t slash = path.rfind('/');
        if (slash == std::string_view::npos) continue;
        const std::string_view parent = path.substr(0, slash);
        if (haveLast && parent == lastParent) continue;
        parents.emplace(parent, i);
        lastParent = parent;
        haveLast = true;
    }
    return parents;
}

// Every folder on the way is a folder, never a listed file.
bool checkFoldersAreNoFiles(const std::vector<ResourceEntry>& views, const FolderFirsts& parents,
                            const PathIndex& index, std::string& error) {
    FolderFirsts folders = parents;
    for (const auto& [parent, first] : parents)
        for (size_t slash = parent.find('/'); slash != std::string_view::npos; slash = parent.find('/', slash + 1))
            folders.emplace(parent.substr(0, slash), first);
    for (const auto& [folder, first] : folders) {
        if (index.contains(folder)) {
            error = "resource list names " + ResourceList::Quote(folder) +
                    " both as a file and as a folder: " + ResourceList::Quote(views[first].path);
            return false;
        }
    }
    return true;
}

// Each folder once: a link on the way out of the data folder is refused, and
// so is a listed entry that is an existing link leading out.
bool checkStaysInside(const std::string& dataPath, const std::vector<ResourceEntry>& views, const FolderFirsts& parents,
                      const PathIndex& index, std::string& error) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(dataPath), ec);
    if (ec) {
        error = "cannot resolve the data folder " + dataPath;
        return false;
    }
    std::string rootText = root.string();
    if (rootText.empty() || rootText.back() != '/') rootText += '/';
    std::vector<std::pair<std::string, std::string>> existing = {{"", root.string()}};  // folder, resolved
    for (const auto& [folder, first] : parents) {
        const fs::path full = fs::weakly_canonical(root / fs::path(folder), ec);
        if (ec || !insideRoot(rootText, full)) {
            error = "path leaves the data folder: " + ResourceList::Quote(views[first].path);
            return false;
        }
        if (fs::is_directory(full, ec)) existing.emplace_back(std::string(folder), full.string());
    }
    // Existing entries that are links would be followed on reading: list each folder once to find them.
    std::unordered_set<std::string> links;
    for (const auto& [folder, resolved] : existing) {
        DIR* dir = ::opendir(resolved.c_str());
        if (!dir) continue;
        while (const dirent* d = ::readdir(dir)) {
            bool link = d->d_type == DT_LNK;
            if (d->d_type == DT_UNKNOWN) link = fs::is_symlink(fs::path(resolved) / d->d_name, ec);
            if (link) links.insert(folder.empty() ? std::string(d->d_name) : folder + "/" + d->d_name);
        }
        ::closedir(dir);
    }
    // A dangling link is left to the download, which never writes through a link.
    for (const std::string& link : links) {
        if (!index.contains(link)) continue;
        const fs::path target = fs::canonical(root / link, ec);
        if (!ec && !insideRoot(rootText, target)) {
            error = "path leaves the data folder: " + ResourceList::Quote(link);
            return false;
        }
    }
    return true;
}

// "X.part" is where X is downloaded to: a list may not name both.
bool checkNoPartialOfAnother(const std::vector<ResourceEntry>& views, const Partials& partials, std::string& error) {
    if (partials.empty()) return true;
    for (const ResourceEntry& e : views)
        if (const auto it = partials.find(std::string(e.path)); it != partials.end()) {
            error = "resource list names " + ResourceList::Quote(it->second) + ", the partial download of " +
                    ResourceList::Quote(e.path);
            return false;
        }
    return true;
}

}  // namespace

bool ResourceList::Validate(const std::string& dataPath, const std::vector<std::string>& reservedNames,
                            std::string& error) {
    entries_.clear();
    std::vector<ResourceEntry> views(lines_.size());
    PathIndex index(views);
    // Such names are rare, so only they are kept: target -> the entry so named.
    Partials partials;
    if (!parseEntries(lines_, reservedNames, views, index, partials, error)) return false;
    const FolderFirsts parents = parentFolders(views);
    if (!checkFoldersAreNoFiles(views, parents, index, error)) return false;
    if (!checkStaysInside(dataPath, views, parents, index, error)) return false;
    if (!checkNoPartialOfAnother(views, partials, error)) return false;
    entries_ = std::move(views);
    return true;
}

}  // namespace GameWork
