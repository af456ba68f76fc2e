// norhaven-pack diff: patches from one release to the next. For every file of
// NEW_DIR's resource list whose copy in OLD_DIR has another MD5, a zstd
// patch-from patch (engine::ZstdPatch) goes to OUT_DIR/patches/ and a line to
// OUT_DIR/files.txt.patches (startup/PatchList's form), for the list version
// of NEW_DIR. A patch that is not at least 20 % smaller than the file is not
// worth its request and is left out, as are files too large for the window.
// files.txt itself is not touched.
#pragma once

#include <filesystem>
#include <string>

namespace pack {

struct PatchOptions {
    std::filesystem::path oldDir;
    std::filesystem::path newDir;  // holds the new release and its files.txt
    std::filesystem::path outDir;  // the folder served beside that files.txt
};

// Writes the patches and the list (its path in listPath); prints a summary.
// False with a message on stderr on the first error.
bool buildPatches(const PatchOptions& options, std::filesystem::path& listPath);
// Files diff writes, which a resource list of the same folder leaves out.
bool isPatchOutput(const std::string& relativePath);

}  // namespace pack
