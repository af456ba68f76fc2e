// Whole player runs of the demo city at 1080x1920, one child process each
// (the renderer is one per process): 1,200 frames with --fast, where memory
// must not grow with the frame count (resident size after 1,200 frames
// beside after 60) and no frame may wait on a backlog of earlier ones (the
// longest frame beside the median); and 300 frames with --steady --fps 30
// at 540x960, whose mean period must be the requested one.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "app/Player.h"
#include "app/PlayerOptions.h"
#include "bench/BenchReport.h"
#include "engine/core/Engine.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1 << 20);
}

// Child: runs the player and prints "frames: rss60 rssLast median max mean" (MB, ms).
int child(const std::string& mode, long frames) {
    const fs::path data = fs::temp_directory_path() / ("nh-bench-frames-" + std::to_string(getpid()));
    // The paced run draws a quarter of the pixels, so that its frames fit
    // their step on a software rasterizer: it measures the pacing.
    std::vector<std::string> args{"norhaven",
                                  "--scene",
                                  "city",
                                  "--screen",
                                  mode == "fast" ? "1080x1920" : "540x960",
                                  "--frames",
                                  std::to_string(frames),
                                  "--data-root",
                                  data.string(),
                                  "--log",
                                  data.string() + ".log"};
    if (mode == "fast") args.push_back("--fast");
    if (mode == "steady") args.insert(args.end(), {"--steady", "--fps", "30"});
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    auto parsed = player::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (!parsed.options) {
        return 1;  // parseCommandLine said why
    }
    std::vector<Clock::time_point> ends;
    double rss60 = 0;
    player::Player::addFrameObserver([&] {
        ends.push_back(Clock::now());
        if (ends.size() == 60) rss60 = residentMb();
    });
    const int rc = player::Player(std::move(*parsed.options)).run();
    const double rssLast = residentMb();
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::remove(data.string() + ".log", ec);
    if (rc != 0 || ends.size() < 61) {
        std::fprintf(stderr, "player_frames: the player exited %d after %zu frames\n", rc, ends.size());
        return 1;
    }
    // Frame times from the second frame on (the first includes start-up).
    std::vector<double> ms;
    for (size_t i = 2; i < ends.size(); ++i)
        ms.push_back(std::chrono::duration<double, std::milli>(ends[i] - ends[i - 1]).count());
    const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
    const double longest = *std::max_element(ms.begin(), ms.end());
    std::nth_element(ms.begin(), ms.begin() + static_cast<std::ptrdiff_t>(ms.size() / 2), ms.end());
    std::printf("frames: %f %f %f %f %f\n", rss60, rssLast, ms[ms.size() / 2], longest, mean);
    return 0;
}

struct Result {
    double rss60, rssLast, median, longest, mean;
};

bool run(const char* mode, long frames, Result& r) {
    const std::string cmd =
        fs::read_symlink("/proc/self/exe").string() + " --child " + mode + " " + std::to_string(frames);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return false;
    char line[512];
    int n = 0;
    while (std::fgets(line, sizeof line, p))
        if (n != 5)
            n = std::sscanf(line, "frames: %lf %lf %lf %lf %lf", &r.rss60, &r.rssLast, &r.median, &r.longest, &r.mean);
    return pclose(p) == 0 && n == 5;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--child") return child(argv[2], std::stol(argv[3]));
    Result fast{}, steady{};
    if (!run("fast", 1200, fast) || !run("steady", 300, steady)) {
        std::fprintf(stderr, "player_frames: a player run failed\n");
        return 1;
    }
    std::printf(
        "--fast, 1,200 frames: %.0f MB after 60, %.0f MB after 1,200; frames: median %.1f ms, longest %.1f ms\n",
        fast.rss60, fast.rssLast, fast.median, fast.longest);
    std::printf("--steady --fps 30, 540x960, 300 frames: mean period %.2f ms, median %.2f ms, longest %.1f ms\n",
                steady.mean, steady.median, steady.longest);
    benchreport::row("city, --fast: resident size after 1,200 frames vs after 60", fast.rssLast, fast.rss60, "MB",
                     "ratio <= 1.1");
    benchreport::row("city, --fast: longest of 1,200 frames vs the median", fast.longest, fast.median, "ms",
                     "ratio <= 5");
    benchreport::row("city 540x960, --steady --fps 30: mean period of 300 frames vs 1/30 s", steady.mean, 1000.0 / 30,
                     "ms", "ratio <= 1.02");
    return 0;
}
