// Reloading the gameplay assembly against starting the player again: the
// demo player runs in this process in development mode with --reload; the
// baseline is its start to the first Init (what each restart costs, the
// process start aside), ours the time from a new build's close to the new
// Init, the median of several rebuilds (the same bytes written again).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Player.h"
#include "bench/BenchReport.h"
#include "bench/DemoCityFolder.h"
#include "engine/platform/Application.h"
#include "engine/platform/Log.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kReloads = 9;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

int main() {
    const fs::path bin = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path work = benchfloor::makeDemoCityFolder(bin, "nh-reload");
    std::vector<char> image;
    {
        std::ifstream in(bin / "HotFix_Project.dll", std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    auto options = benchfloor::demoCityRun(
        work, {"--fast", "--fps", "30", "--screen", "216x384", "--reload", "--timeout", "120"}, "hot_reload");
    if (!options) return 1;

    const auto started = Clock::now();
    Clock::time_point firstInit{}, closed{};
    std::vector<double> reloads;
    int inits = 0;
    bool written = false;
    const int listener = engine::Log::addListener([&](const engine::LogEntry& e) {
        if (e.text.rfind("HotFix_Project: Init", 0) != 0) return;
        const auto now = Clock::now();
        if (inits++ == 0) firstInit = now;
        else reloads.push_back(ms(now - closed));
        written = false;
    });
    // The data folder the player loads from is the app's StreamingAssets in development mode.
    const fs::path target = work / "app/StreamingAssets/HotFix_Project.dll";
    int settle = 0;
    player::Player::addFrameObserver([&] {
        if (inits == 0 || written) return;
        if (inits > kReloads) {
            engine::Log::removeListener(listener);
            engine::Application::Quit();
            return;
        }
        if (++settle < 10) return;  // a few frames of the new code first
        settle = 0;
        {
            std::ofstream out(target, std::ios::binary | std::ios::trunc);
            out.write(image.data(), std::streamsize(image.size()));
        }
        closed = Clock::now();
        written = true;
    });
    engine::Log::setConsole(false);
    player::Player(std::move(*options)).run();
    engine::Log::setConsole(true);
    fs::remove_all(work);

    if (reloads.empty()) {
        std::fprintf(stderr, "hot_reload: no reload reached Init (%d inits)\n", inits);
        return 1;
    }
    std::sort(reloads.begin(), reloads.end());
    benchreport::row("reload: new build's close to Init (ms)", reloads[reloads.size() / 2], ms(firstInit - started),
                     "ms", "<= 300");
    return 0;
}
