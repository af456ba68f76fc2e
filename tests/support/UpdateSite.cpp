/*
 * Lays out on disk what an update client reads: a served tree with a version file and resource
 * folders, and an application folder with packaged files. File contents go in as a FileSet and the
 * list text is derived from the same set, so the two agree unless writeList() puts another list in
 * place. readTree() goes the other way and turns a folder back into a FileSet.
 */
#include "tests/support/UpdateSite.h"

#include <cstdio>
#include <filesystem>

#include "util/Util.h"

namespace testsupport {

namespace fs = std::filesystem;

std::string resourceListText(int version, const FileSet& files, const std::string& text) {
    std::string out = "version|" + std::to_string(version) + "|" + text;
    // The map is sorted, so lines follow path order whatever order the files were added in; no
    // line end follows the last.
    for (const auto& [path, content] : files) {
        char size[32];
        // Size in KiB with three decimals: 1536 bytes give 1.500.
        std::snprintf(size, sizeof size, "%.3f", content.size() / 1024.0);
        out += "\n" + path + "|" + GameWork::Util::md5(content) + "|" + size;
    }
    return out;
}

UpdateSite::UpdateSite() {
    // nginx workers may run as an unprivileged user.
    fs::permissions(root_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
    setVersionLine("a:20200711;b:s:x;c:20200711;d:2|t;e:2");
}

void UpdateSite::setVersionLine(const std::string& line) {
    writeFile(root_ / "norhavn/hotfix/unity-app-force-update", line + "\n" + line + "\n" + line);
}

std::string UpdateSite::publish(int version, const FileSet& files, const std::string& folderName) {
    for (const auto& [path, content] : files) writeFile(folder(folderName) / path, content);
    const std::string list = resourceListText(version, files, "v" + std::to_string(version) + ".0");
    writeList(list, folderName);
    return list;
}

void UpdateSite::writeList(const std::string& text, const std::string& folderName) {
    writeFile(folder(folderName) / "files.txt", text);
}

void writePackage(const fs::path& appDir, int version, const FileSet& files) {
    const fs::path assets = appDir / "StreamingAssets";
    for (const auto& [path, content] : files) writeFile(assets / path, content);
    writeFile(assets / "files.txt", resourceListText(version, files));
}

FileSet readTree(const fs::path& dir) {
    FileSet out;
    std::error_code ec;
    // A missing folder sets ec and gives an empty set.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file()) out[fs::relative(it->path(), dir).generic_string()] = readFile(it->path());
    return out;
}

}  // namespace testsupport
