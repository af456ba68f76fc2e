// Builds what the update pipeline reads: a served tree (version file and
// resource folders) and an application folder with packaged resources.
// Lists are written like norhaven-pack writes them.
#pragma once

#include <map>
#include <string>

#include "tests/support/EngineFixture.h"

namespace testsupport {

using FileSet = std::map<std::string, std::string>;  // relative path -> content

// "version|N|TEXT" followed by one "path|md5|size" line per file.
std::string resourceListText(int version, const FileSet& files, const std::string& text = "v1.0.0");

class UpdateSite {
public:
    UpdateSite();
    std::string root() const { return root_.str(); }
    // The normal resource folder, toupdate/android/.
    std::filesystem::path resDir() const { return root_ / "norhavn/hotfix/toupdate/android"; }
    std::filesystem::path folder(const std::string& name) const {
        return root_ / ("norhavn/hotfix/" + name + "/android");
    }
    // The same line for iOS, Android and everything else.
    void setVersionLine(const std::string& line);
    // Writes the files and their list into the resource folder; returns the list text.
    std::string publish(int version, const FileSet& files, const std::string& folderName = "toupdate");
    void writeList(const std::string& text, const std::string& folderName = "toupdate");

private:
    TempDir root_;
};

// Packaged resources under APPDIR/StreamingAssets with their list.
void writePackage(const std::filesystem::path& appDir, int version, const FileSet& files);
// Every regular file below dir (relative paths) with its content.
FileSet readTree(const std::filesystem::path& dir);

}  // namespace testsupport
