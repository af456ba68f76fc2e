/*
 * Locates the shipped files from the running executable's own path, which Linux gives as
 * /proc/self/exe, so the working directory matters only when that link cannot be read.
 */
#include "engine/platform/InstallLayout.h"

#include <filesystem>

namespace engine {

namespace fs = std::filesystem;

std::string InstallLayout::executableDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? "." : self.parent_path().string();
}

std::string InstallLayout::shippedFilesDir() {
    const fs::path bin = executableDir();
    const fs::path installed = bin.parent_path() / "lib" / "norhaven";
    std::error_code ec;
    // The error_code overload returns false on failure instead of throwing, so a missing folder
    // falls through to the executable's directory.
    if (bin.filename() == "bin" && fs::is_directory(installed, ec)) return installed.string();
    return bin.string();
}

}  // namespace engine
