// Process start to the first drawn frame: the player (its default scene,
// one frame, --fast; a child process of this executable, which links what
// the player links) beside the bare EGL program bench/bare_egl, which opens
// a surfaceless GL ES 3 context, clears a target the size of the player's
// screen and waits for it. The clock starts before the fork and stops when
// the child reports its first finished frame.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Player.h"
#include "app/PlayerOptions.h"
#include "bench/BenchReport.h"
#include "engine/render/Renderer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 1080, kHeight = 1920;

long long nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

int playerFirstFrame() {
    const fs::path data = fs::temp_directory_path() / ("nh-bench-startup-" + std::to_string(getpid()));
    const std::vector<std::string> args{"norhaven",    "--fast",
                                        "--frames",    "1",
                                        "--screen",    std::to_string(kWidth) + "x" + std::to_string(kHeight),
                                        "--data-root", data.string(),
                                        "--log",       data.string() + ".log"};
    std::vector<const char*> argv;
    for (auto& a : args) argv.push_back(a.c_str());
    auto parsed = player::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    if (!parsed.options) return 1;
    bool seen = false;
    player::Player::addFrameObserver([&] {
        if (seen) return;
        seen = true;
        engine::Renderer::instance().finish();
        std::printf("first: %lld\n", nowNs());
        std::fflush(stdout);
    });
    const int rc = player::Player(std::move(*parsed.options)).run();
    std::error_code ec;
    fs::remove_all(data, ec);
    fs::remove(data.string() + ".log", ec);
    return rc == 0 && seen ? 0 : 1;
}

// Milliseconds from just before the fork to the child's first frame; negative on failure.
double run(const std::string& program, const char* mode) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    const long long t0 = nowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
        execl(program.c_str(), program.c_str(), "--child", mode, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long first = 0;
    const auto at = out.find("first: ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || at == std::string::npos ||
        std::sscanf(out.c_str() + at, "first: %lld", &first) != 1)
        return -1;
    return double(first - t0) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") return playerFirstFrame();
    const fs::path self = fs::read_symlink("/proc/self/exe");
    const std::string bare = (self.parent_path() / "bare_egl").string();
    // Alternating runs, the median of each, so a busy moment of the machine weighs on both alike.
    constexpr int kRuns = 9;
    std::vector<double> egl, ours;
    for (int i = 0; i < kRuns; ++i) {
        const double e = run(bare, "egl"), p = run(self.string(), "player");
        if (e < 0 || p < 0) {
            std::fprintf(stderr, "startup: a child run failed\n");
            return 1;
        }
        egl.push_back(e);
        ours.push_back(p);
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    benchreport::row("start-up: process start to the first drawn frame vs a bare EGL program's", median(ours),
                     median(egl), "ms", "ratio <= 1.3");
    return 0;
}
