/*
 * Walks a folder and writes files.txt with one line per resource. The version and text are checked
 * before the disk is touched; then the names are gathered, sorted and hashed into one string. That
 * string is written once every file has been read, so an earlier error leaves the former list as
 * it was. signFile then reads the finished list back if a key was given.
 */
#include "tools/pack/ResourceListWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/hash/Md5.h"
#include "startup/ResourceList.h"
#include "tools/pack/PatchBuilder.h"
#include "tools/pack/Signing.h"

namespace fs = std::filesystem;

namespace pack {

namespace {

// Names the shell would refuse, or that break the list's own format.
bool safeName(const std::string& rel, std::string& why) {
    if (!GameWork::ResourceList::IsSafeRelativePath(rel, why)) return false;
    // The comma fills why and then yields false. A name such as a|b.png would read as two fields.
    if (rel.find('|') != std::string::npos) return why = "\"|\" separates the list's fields", false;
    if (rel.front() == ' ' || rel.back() == ' ') return why = "leading or trailing space", false;
    return true;
}

}  // namespace

int writeResourceList(const ListOptions& options) {
    const fs::path dir = options.dir;
    const std::string& version = options.version;
    // At most nine digits: 999999999 passes and 1000000000 does not, so the number fits the int
    // that buildPatches reads it into.
    if (version.empty() || version.find_first_not_of("0123456789") != std::string::npos || version.size() > 9) {
        std::fprintf(stderr, "norhaven-pack: --version needs a decimal number below 1000000000\n");
        return 2;
    }
    if (options.text.find_first_of("|\r\n") != std::string::npos) {
        std::fprintf(stderr, "norhaven-pack: --text may not hold \"|\" or line breaks\n");
        return 2;
    }
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "norhaven-pack: %s is not a folder\n", dir.c_str());
        return 1;
    }
    std::vector<std::string> names;
    // A failing step sets ec and ends the loop; the test after it keeps a partial walk from
    // passing as a full one.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::string rel = fs::relative(it->path(), dir).generic_string();
        // Tested before is_regular_file, which follows links and would accept a link to a file.
        if (it->is_symlink()) {
            std::fprintf(stderr, "norhaven-pack: refusing symbolic link %s\n", rel.c_str());
            return 1;
        }
        if (!it->is_regular_file()) continue;
        // These are compared as whole relative paths, so a files.txt in a subfolder is still
        // listed.
        if (rel == "files.txt" || rel == "files.txt.sig" || isPatchOutput(rel)) continue;
        std::string why;
        if (!safeName(rel, why)) {
            std::fprintf(stderr, "norhaven-pack: refusing unsafe name \"%s\": %s\n", rel.c_str(), why.c_str());
            return 1;
        }
        names.push_back(rel);
    }
    if (ec) {
        std::fprintf(stderr, "norhaven-pack: cannot walk %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    // The walk's order is unspecified; sorting gives the same list for the same contents.
    std::sort(names.begin(), names.end());
    // No line feed after the last entry: a trailing empty piece would count in the progress denominator.
    std::string out = "version|" + version + "|" + options.text;
    for (const auto& rel : names) {
        const std::string md5 = engine::Md5::ofFile((dir / rel).string());
        if (md5.empty()) {
            std::fprintf(stderr, "norhaven-pack: cannot read %s\n", rel.c_str());
            return 1;
        }
        char size[64];
        // 1536 bytes become 1.500.
        std::snprintf(size, sizeof size, "%.3f", static_cast<double>(fs::file_size(dir / rel)) / 1024.0);
        out += "\n" + rel + "|" + md5 + "|" + size;
    }
    const fs::path target = dir / "files.txt";
    {
        // The block closes the stream, so the text is flushed before signFile reads the file.
        std::ofstream f(target, std::ios::binary | std::ios::trunc);
        f << out;
        if (!f) {
            std::fprintf(stderr, "norhaven-pack: cannot write %s\n", target.c_str());
            return 1;
        }
    }
    // The former signature does not fit the new list, and without a key no other would replace it.
    fs::remove(dir / "files.txt.sig", ec);
    if (!options.keyFile.empty()) return signFile(target.string(), options.keyFile);
    return 0;
}

}  // namespace pack
