// Where the files the player ships with live (GameWork.dll, scene data, the
// demo city's bundles): beside the executable in a build tree (build/bin),
// or PREFIX/lib/norhaven once installed with the executables in PREFIX/bin.
#pragma once

#include <string>

namespace engine {

class InstallLayout {
public:
    static std::string executableDir();
    // PREFIX/lib/norhaven when the executable runs from an installed PREFIX/bin, else executableDir().
    static std::string shippedFilesDir();
};

}  // namespace engine
