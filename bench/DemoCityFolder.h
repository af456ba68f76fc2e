// A temporary player folder for whole-player benchmarks: the demo city's
// bundles and the sample gameplay assembly as packaged assets, and a
// settings file in development mode. Header-only: each benchmark is one source.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace benchfloor {

// Made beside the running benchmark's binaries; the caller removes it.
inline std::filesystem::path makeDemoCityFolder(const std::filesystem::path& bin, const std::string& prefix) {
    namespace fs = std::filesystem;
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    const fs::path work = ::mkdtemp(pattern.data());
    const fs::path assets = work / "app/StreamingAssets";
    fs::create_directories(assets);
    for (const auto& f : fs::directory_iterator(bin / "citybundles"))
        fs::copy_file(f.path(), assets / f.path().filename());
    fs::copy_file(bin / "HotFix_Project.dll", assets / "HotFix_Project.dll");
    std::ofstream(work / "config.json") << R"({"DebugMode": true})";
    return work;
}

}  // namespace benchfloor
