// The resource list "files.txt": a header "version|N|TEXT", then one
// "path|md5|sizeKB" line per file. Parsing is strict where the updater acts on
// the values, and every path is checked before it touches the disk: a list
// comes from the package or the network, and nothing it names may land
// outside the data folder.
#pragma once

#include <string>
#include <vector>

namespace GameWork {

struct ResourceEntry {
    std::string path;  // relative, "/" separated, trimmed
    std::string md5;   // trimmed
    float sizeKb = 0;
};

class ResourceList {
public:
    // Splits at every sep, keeping every piece (empty ones too).
    static std::vector<std::string> Split(const std::string& s, char sep);
    // Splits at line feeds, keeping every piece (an empty last one too).
    static std::vector<std::string> SplitPieces(const std::string& text);
    // Field 1 of the header as a 32-bit decimal integer (white space allowed) and field 2.
    static bool ParseHeader(const std::string& line, int& version, std::string& text, std::string& error);
    // One entry line: at least three fields, a safe path, a numeric size.
    static bool ParseEntry(const std::string& line, ResourceEntry& entry, std::string& error);
    // Refuses absolute paths, drive prefixes, backslashes, "." / ".." segments,
    // control characters and empty names.
    static bool IsSafeRelativePath(const std::string& path, std::string& why);
    // dataPath + path, checked to stay inside dataPath once symbolic links are resolved.
    static bool ResolveInside(const std::string& dataPath, const std::string& path, std::string& error);

    static std::string Trim(const std::string& s);
    static bool ParseInt32(const std::string& s, int& value);
    static bool ParseFloat(const std::string& s, float& value);
};

}  // namespace GameWork
