// A temporary player folder for whole-player benchmarks: the demo city's
// bundles and the sample gameplay assembly as packaged assets, and a
// settings file in development mode; and the options of a player run in it.
// Header-only: each benchmark is one source.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/PlayerOptions.h"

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

// The options of a player run on that folder (its app/, data/, settings and
// log, on wifi) with more options after them; none when they are refused,
// with the reason on stderr after the benchmark's name.
inline std::optional<player::PlayerOptions> demoCityRun(const std::filesystem::path& work,
                                                        const std::vector<std::string>& more, const char* bench) {
    std::vector<std::string> args = {"norhaven",
                                     "--app-dir",
                                     (work / "app").string(),
                                     "--data-root",
                                     (work / "data").string(),
                                     "--config",
                                     (work / "config.json").string(),
                                     "--log",
                                     (work / "player.log").string(),
                                     "--network",
                                     "wifi"};
    args.insert(args.end(), more.begin(), more.end());
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    auto parsed = player::parseCommandLine(int(argv.size()), argv.data());
    std::string error;
    if (!parsed.options || !player::loadConfig(*parsed.options, error)) {
        if (!error.empty()) std::fprintf(stderr, "%s: %s\n", bench, error.c_str());
        return std::nullopt;
    }
    return std::move(parsed.options);
}

}  // namespace benchfloor
