// Per-frame bridge cost: the game manager forwarding "Update" and
// "LateUpdate" to a gameplay entry whose methods do almost nothing, beside a
// raw call of the same method through the runtime's unmanaged thunk, in the
// same run. Then one shell member called from managed code through its
// generated binding beside the reflection path by name.
//
// The runtime's thread-suspend mode is fixed per process, so the run
// re-executes itself once per mode and prints both sets of rows.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "script/ScriptDomain.h"
#include "script/ScriptRuntime.h"
#include "util/AppConst.h"
#include "startup/GameManager.h"
#include "util/Util.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

template <class F>
double nsPerCall(long calls, F&& body) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        body();
        const double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / calls;
        best = std::min(best, ns);
    }
    return best;
}

int measure() {
    const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path root = fs::temp_directory_path() / ("nh-bench-bridge-" + std::to_string(getpid()));
    fs::create_directories(root / "app/StreamingAssets");
    fs::copy_file(exeDir / "bench/HotFix_Project.dll", root / "app/StreamingAssets/HotFix_Project.dll");

    engine::Log::setConsole(false);
    engine::EngineOptions options;
    options.appDataPath = (root / "app").string();
    options.persistentDataPath = (root / "data").string();
    options.scenesDir = std::string(NH_SOURCE_DIR) + "/app/scenes";
    options.clock = std::make_unique<engine::FixedStepClock>(0.1);
    engine::Engine eng(std::move(options));
    // Development mode loads from the packaged folder; starting the runtime
    // first keeps its remote debugger off, which would only add noise.
    script::ScriptDomain::Create("warm-up")->FindType("System.Object");
    GameWork::AppConst::DebugMode = true;
    GameWork::AppConst::SocketPort = 3;
    GameWork::GameManager* gm = GameWork::GameManager::Instance();
    engine::LogCapture log;
    for (int i = 0; i < 5000 && !log.contains("bridge bench ready"); ++i) {
        eng.step();
        usleep(1000);
    }
    if (!log.contains("bridge bench ready")) {
        std::fprintf(stderr, "bench: the gameplay assembly did not start\n");
        return 1;
    }
    auto& domain = *gm->appdomain;
    script::MethodHandle update = domain.GetType("HotFix_Project.GameEnter").GetMethod("Update", 0);
    script::MethodHandle late = domain.GetType("HotFix_Project.GameEnter").GetMethod("LateUpdate", 0);
    using Thunk = void (*)(void**);
    auto thunk = reinterpret_cast<Thunk>(update->UnmanagedThunk());
    auto lateThunk = reinterpret_cast<Thunk>(late->UnmanagedThunk());

    constexpr long kFrames = 2'000'000;
    engine::Component* forwarding = gm;  // the engine's per-frame calls
    // The same two methods, frame by frame, straight through their thunks.
    const double raw = nsPerCall(kFrames * 2, [&] {
        void* exc = nullptr;
        for (long i = 0; i < kFrames; ++i) {
            thunk(&exc);
            lateThunk(&exc);
        }
    });
    const double forwarded = nsPerCall(kFrames * 2, [&] {
        for (long i = 0; i < kFrames; ++i) {
            forwarding->Update();
            forwarding->LateUpdate();
        }
    });
    const double handle = nsPerCall(kFrames, [&] {
        for (long i = 0; i < kFrames; ++i) domain.Invoke(update, {}, {});
    });
    constexpr long kByName = 200'000;
    const double byName = nsPerCall(kByName, [&] {
        for (long i = 0; i < kByName; ++i) domain.Invoke("HotFix_Project.GameEnter", "Update", {});
    });

    constexpr int kCalls = 1'000'000;
    const double bound =
        nsPerCall(kCalls, [&] { domain.Invoke("HotFix_Project.GameEnter", "BoundLoop", {script::Value(kCalls)}); });
    const double reflected = nsPerCall(
        kCalls / 10, [&] { domain.Invoke("HotFix_Project.GameEnter", "ReflectedLoop", {script::Value(kCalls / 10)}); });

    const double typedByName = nsPerCall(kCalls / 10, [&] {
        domain.Invoke("HotFix_Project.GameEnter", "TypedByNameLoop", {script::Value(kCalls / 10)});
    });

    const std::string mode = script::ScriptRuntime::suspendMode();
    // Baselines: the raw unmanaged thunk for the entry calls, the generated
    // binding for the member.
    const std::string suffix = ", suspend=" + mode;
    benchreport::row("forwarded Update/LateUpdate vs raw thunk" + suffix, forwarded, raw, "ns/call", "ratio <= 1.5");
    benchreport::row("domain invoke of the handle vs raw thunk" + suffix, handle, raw, "ns/call");
    benchreport::row("invoke by type and name vs raw thunk" + suffix, byName, raw, "ns/call");
    benchreport::row("member via reflection path vs generated binding" + suffix, reflected, bound, "ns/call",
                     "ratio <= 5");
    benchreport::row("typed by-name declaration vs generated binding" + suffix, typedByName, bound, "ns/call",
                     "ratio <= 5");
    std::error_code ec;
    fs::remove_all(root, ec);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--measure") return measure();
    // One process per mode: the chosen default first, then the alternative.
    int rc = 0;
    for (const char* mode : {"preemptive", "hybrid"}) {
        const std::string cmd = "MONO_THREADS_SUSPEND=" + std::string(mode) + " '" + argv[0] + "' --measure";
        rc |= std::system(cmd.c_str());
    }
    return rc == 0 ? 0 : 1;
}
