// The soak: the whole player in this process (real script runtime, headless
// GL, the city from its built bundles and the sample gameplay assembly)
// against the dev game server, which sends the demo's city timeline over
// and over (up to 50 rounds of 12 s on the city clock), for 20,000 fixed steps of
// 1/30 s as fast as they run, on a small screen. Every frame is timed and
// the resident memory read. Rows: RSS at the end against RSS at frame
// 1,000 (target: within 10 %), the worst frame after frame 1,000 against
// the median (target: at most 5x), and the city events the gameplay code
// applied against those sent (the kinds it logs: heat, weather, day and
// night, construction, boilers, named moments; target: all).
// NH_SOAK_FRAMES shortens the run (the suite runs 3,000 frames).
// NH_SOAK_STEADY runs the steps paced in real time (--steady) instead, by
// default 18,000 of them: ten minutes (bench/soak_steady.sh). Exits 1 when
// the player fails or an event was not applied.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/Player.h"
#include "bench/BenchReport.h"
#include "bench/DemoCityFolder.h"
#include "engine/platform/Log.h"
#include "tests/support/ChildProcess.h"

namespace fs = std::filesystem;

namespace {

constexpr double kRoundSeconds = 12;
constexpr int kSettleFrames = 1000;

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Whether the gameplay code logs a line when it applies an event of this kind.
bool logged(const nlohmann::json& e) {
    for (const char* key : {"heat", "weather", "day", "construction", "boiler", "mark"})
        if (e.contains(key)) return true;
    return false;
}

bool appliedLine(const std::string& text) {
    for (const char* prefix :
         {"HotFix_Project: heat levels of ", "HotFix_Project: weather ", "HotFix_Project: day", "HotFix_Project: night",
          "HotFix_Project: construction on building ", "HotFix_Project: boiler ", "HotFix_Project: city moment "})
        if (text.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

int main() {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const bool steady = std::getenv("NH_SOAK_STEADY") != nullptr;
    const int frames = std::getenv("NH_SOAK_FRAMES") ? std::atoi(std::getenv("NH_SOAK_FRAMES"))
                       : steady                      ? 18000
                                                     : 20000;
    const std::string name = steady ? "soak --steady, city + looped timeline" : "soak, city + looped timeline";
    const fs::path work = benchfloor::makeDemoCityFolder(bin, "nh-soak");

    // The timeline again and again, each round 12 s later on the city clock.
    nlohmann::json timeline;
    std::ifstream(std::string(NH_SOURCE_DIR) + "/app/demo/timeline.json") >> timeline;
    nlohmann::json looped = nlohmann::json::array();
    long expected = 0;
    // Every round is due well before the last frame (start-up takes a few seconds of it).
    const int rounds = std::clamp(int((frames / 30.0 - 30) / kRoundSeconds), 1, 50);
    for (int round = 0; round < rounds; ++round)
        for (auto e : timeline) {
            e["at"] = e["at"].get<double>() + round * kRoundSeconds;
            if (e.contains("mark")) e["mark"] = "soak-" + e["mark"].get<std::string>();
            if (logged(e)) ++expected;
            looped.push_back(e);
        }
    std::ofstream(work / "timeline.json") << looped.dump();

    testsupport::ChildProcess server;
    if (!server.start({(bin / "norhaven-devserver").string(), "game", "--port", "0", "--exit-with-parent", "--timeline",
                       (work / "timeline.json").string(), "--lead", "100000"})) {
        std::fprintf(stderr, "soak: cannot start the game server\n");
        return 1;
    }
    const auto listening = server.readLine(std::chrono::seconds(10));
    if (!listening || listening->rfind("listening 127.0.0.1:", 0) != 0) {
        std::fprintf(stderr, "soak: the game server did not start\n");
        return 1;
    }
    ::setenv("NORHAVEN_DEMO_GAME_PORT", listening->substr(listening->rfind(':') + 1).c_str(), 1);

    const std::string framesText = std::to_string(frames);
    auto options = benchfloor::demoCityRun(
        work,
        {steady ? "--steady" : "--fast", "--fps", "30", "--seed", "1", "--screen", "216x384", "--frames", framesText},
        "soak");
    if (!options) return 1;

    long applied = 0;
    const engine::ScopedLogListener counter([&](const engine::LogEntry& e) {
        if (appliedLine(e.text)) ++applied;
    });
    std::vector<double> frameMs;
    frameMs.reserve(size_t(frames));
    double rssAtSettle = 0, rssEnd = 0;
    auto last = std::chrono::steady_clock::now();
    player::Player::addFrameObserver([&] {
        const auto now = std::chrono::steady_clock::now();
        frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        if (frameMs.size() == size_t(kSettleFrames)) rssAtSettle = residentMb();
        rssEnd = residentMb();
    });
    engine::Log::setConsole(false);
    const auto started = std::chrono::steady_clock::now();
    const int code = player::Player(std::move(*options)).run();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    server.stop();

    std::printf("soak: %zu frames in %.1f s, exit code %d, %ld of %ld logged city events applied\n", frameMs.size(),
                seconds, code, applied, expected);
    const std::vector<double> settled(frameMs.begin() + std::min<size_t>(kSettleFrames, frameMs.size()), frameMs.end());
    const double worst = settled.empty() ? 0 : *std::max_element(settled.begin(), settled.end());
    std::vector<size_t> order(settled.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return settled[a] > settled[b]; });
    std::printf("soak: slowest frames after frame 1,000:");
    for (size_t i = 0; i < std::min<size_t>(8, order.size()); ++i)
        std::printf(" %zu (%.1f ms)", order[i] + kSettleFrames + 1, settled[order[i]]);
    std::printf("\n");
    const std::string n = std::to_string(frames);
    benchreport::row(name + ": RSS at frame " + n + " vs frame 1,000", rssEnd, rssAtSettle, "MB", "ratio <= 1.1");
    benchreport::row(name + ": worst frame after frame 1,000 vs the median", worst, median(settled), "ms",
                     "ratio <= 5");
    benchreport::row(name + ": logged city events applied vs sent", double(applied), double(expected), "events",
                     "ratio >= 1");
    fs::remove_all(work);
    return code == 0 && applied == expected ? 0 : 1;
}
