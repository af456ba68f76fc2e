#include "app/Player.h"
#include "app/ProgressDisplay.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/assets/AssetLimits.h"
#include "engine/core/Engine.h"
#include "engine/math/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/InstallLayout.h"
#include "engine/platform/Log.h"
#include "engine/platform/LogRing.h"
#include "engine/web/HttpPolicy.h"
#include "engine/ui/Font.h"
#include "engine/render/ProgramBinaryCache.h"
#include "engine/render/Renderer.h"
#include "engine/web/WebRequest.h"
#include "util/AppConst.h"
#include "startup/AttributionSdk.h"
#include "startup/GameManager.h"
#include "startup/RunOutcome.h"

namespace player {

namespace fs = std::filesystem;

namespace {
// How long after --timeout the shutdown may take before the process is ended outright.
constexpr double kTimeoutGraceSeconds = 5.0;
constexpr int kExitTimeout = 3;
constexpr int kExitStartupStopped = 4;
constexpr int kExitGameplayException = 5;

std::vector<std::function<void()>>& observers() {
    static std::vector<std::function<void()>> list;
    return list;
}

// Frame durations follow the target frame rate unless --fps fixes them;
// --fast runs the same steps without waiting.
class FastClock : public engine::FrameClock {
public:
    explicit FastClock(std::function<double()> interval) : interval_(std::move(interval)) {}
    double nextFrame() override { return interval_(); }

private:
    std::function<double()> interval_;
};

// --steady: the same fixed steps as --fast, each frame waiting for its
// moment on the wall clock like a device would (engine::FramePacer's rule);
// game time never runs ahead of the wall clock.
class SteadyClock : public engine::FrameClock {
public:
    explicit SteadyClock(std::function<double()> interval) : interval_(std::move(interval)) {}
    double nextFrame() override {
        const double step = interval_();
        pacer_.wait(step);
        return step;
    }

private:
    std::function<double()> interval_;
    engine::FramePacer pacer_;
};

// Writes frame-000123.png of what the screen shows; false (logged) on failure.
bool writeSnapshot(const std::string& dir, long frame, std::string name = {}) {
    const auto png = engine::Renderer::instance().EncodeScreenPng();
    if (png.empty()) {
        engine::Log::error("Snapshot of frame " + std::to_string(frame) + " skipped: rendering is off");
        return false;
    }
    if (name.empty()) {
        char numbered[32];
        std::snprintf(numbered, sizeof numbered, "frame-%06ld.png", frame);
        name = numbered;
    }
    const fs::path path = fs::path(dir) / name;
    const fs::path temp = fs::path(dir) / (std::string(name) + ".part");
    if (FILE* f = std::fopen(temp.c_str(), "wb")) {
        const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
        if (std::fclose(f) == 0 && ok) {
            std::error_code ec;
            fs::rename(temp, path, ec);
            if (!ec) return true;
        }
    }
    std::error_code ec;
    fs::remove(temp, ec);
    engine::Log::error("Snapshot " + path.string() + " could not be written");
    return false;
}

// The status a headless run ends with: what the run reached, most serious
// first (README, "Exit codes"). The reason is the run's last line.
int headlessStatus(const GameWork::RunOutcome::State& state, int stopCode) {
    auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    if (!state.gameplayException.empty()) {
        engine::Log::error("norhaven: a gameplay exception escaped an entry call: " + firstLine(state.gameplayException));
        return kExitGameplayException;
    }
    if (!state.startupFailure.empty()) {
        engine::Log::error("norhaven: the start-up stopped before gameplay: " + firstLine(state.startupFailure));
        return kExitStartupStopped;
    }
    return stopCode;
}

// The settings the shell's classes read, from the command line and the settings file.
void applySettings(const PlayerOptions& options) {
    using namespace GameWork;
    AppConst::DebugMode = options.debugMode;
    GameManager::reloadAssembly = options.reload;
    if (options.reload && !options.debugMode)
        engine::Log::warning("--reload takes effect in development mode only (DebugMode in the settings file)");
    AppConst::UpdateMode = options.updateMode;
    AppConst::OpenDebugTools = options.openDebugTools;
    if (!options.updateServer.empty()) AppConst::UpdateServerAddress = options.updateServer;
    AppConst::IpEchoServerAddress = options.ipEchoServer;
    AppConst::ResourcePublicKey = options.resourcePublicKey;
    AppConst::MaxListBytes = options.maxListBytes;
    engine::AssetLimits::setMaxAssetBytes(options.maxAssetBytes);
    engine::HttpPolicy policy = engine::HttpPolicy::current();
    policy.caFile = options.caFile;
    policy.lowSpeedSeconds = options.stallSeconds;
    engine::HttpPolicy::set(policy);
    if (options.socketQueueLimitMb)
        AppConst::SocketQueueLimit = static_cast<size_t>(*options.socketQueueLimitMb * (1 << 20));
    AttributionSdk::Configure(options.attributionKey);
}

}  // namespace

Player::Player(PlayerOptions options) : options_(std::move(options)) {}

void Player::addFrameObserver(std::function<void()> observer) { observers().push_back(std::move(observer)); }

int Player::run() {
    using namespace GameWork;
    engine::LogRing::global();  // the log viewer shows every line since start
    engine::Log::setLevel(options_.logLevel);
    engine::Log::setFormat(options_.logFormat);
    ProgressDisplay::Install();
    if (!options_.logFile.empty() && !engine::Log::setFile(options_.logFile)) {
        std::fprintf(stderr, "norhaven: cannot open log file %s\n", options_.logFile.c_str());
        return 2;
    }
    applySettings(options_);

    std::error_code ec;
    fs::create_directories(options_.dataRoot, ec);
    if (ec) {
        std::fprintf(stderr, "norhaven: cannot create data folder %s: %s\n", options_.dataRoot.c_str(), ec.message().c_str());
        return 2;
    }

    engine::Font::setFontFiles(options_.uiFont, options_.uiFallbackFont);
    engine::EngineOptions eo;
    if (!options_.inputFile.empty()) {
        std::string error;
        eo.inputFeed = engine::InputFeed::load(options_.inputFile, error);
        if (!eo.inputFeed) {
            std::fprintf(stderr, "norhaven: %s\n", error.c_str());
            return 2;
        }
    }
    eo.profile = options_.profile;
    eo.appDataPath = fs::absolute(options_.appDir).lexically_normal().string();
    while (eo.appDataPath.size() > 1 && eo.appDataPath.back() == '/') eo.appDataPath.pop_back();
    eo.persistentDataPath = fs::absolute(options_.dataRoot).lexically_normal().string();
    while (eo.persistentDataPath.size() > 1 && eo.persistentDataPath.back() == '/') eo.persistentDataPath.pop_back();
    eo.scenesDir = options_.scenesDir.empty() ? engine::InstallLayout::shippedFilesDir() + "/scenes" : options_.scenesDir;
    eo.settingsFile = eo.persistentDataPath + "/prefs.json";
    eo.reachability = options_.network;
    eo.audio = options_.audio;
    eo.commandLine = options_.arguments;

    engine::Engine* enginePtr = nullptr;
    auto interval = [this, &enginePtr] {
        if (options_.fps) return 1.0 / *options_.fps;
        const int target = enginePtr ? enginePtr->targetFrameRate() : -1;
        return 1.0 / (target > 0 ? target : 60);
    };
    if (options_.fast) eo.clock = std::make_unique<FastClock>(interval);
    else if (options_.steady) eo.clock = std::make_unique<SteadyClock>(interval);
    else eo.clock = std::make_unique<engine::RealTimeClock>(interval);
    engine::WebRequest::setLocalRequestsInline(options_.fast);

    std::atomic<bool> untilSeen{false};
    std::optional<engine::ScopedLogListener> untilListener;
    if (options_.until) {
        untilListener.emplace([&untilSeen, text = *options_.until](const engine::LogEntry& e) {
            if (e.text.find(text) != std::string::npos) untilSeen = true;
        });
    }

    // Names of --snapshot-on pictures whose text was logged; log lines may come from any thread.
    std::mutex markedMutex;
    std::vector<std::string> marked;
    std::vector<bool> markUsed(options_.snapshotOn.size(), false);
    std::optional<engine::ScopedLogListener> markListener;
    if (!options_.snapshotOn.empty()) {
        markListener.emplace([&](const engine::LogEntry& e) {
            std::lock_guard lock(markedMutex);
            for (size_t i = 0; i < options_.snapshotOn.size(); ++i)
                if (!markUsed[i] && e.text.find(options_.snapshotOn[i].first) != std::string::npos) {
                    markUsed[i] = true;
                    marked.push_back(options_.snapshotOn[i].second + ".png");
                }
        });
    }

    engine::Random::InitState(options_.seed.value_or(1));
    const bool snapshots = !options_.snapshotAt.empty() || options_.snapshotEvery > 0 || !options_.snapshotOn.empty();
    if (snapshots) {
        fs::create_directories(options_.snapshotDir, ec);
        if (ec) {
            std::fprintf(stderr, "norhaven: cannot create snapshot folder %s: %s\n", options_.snapshotDir.c_str(),
                         ec.message().c_str());
            return 2;
        }
    }
    engine::Renderer& renderer = engine::Renderer::instance();
    // The GL context takes most of start-up: it is made on a thread while the
    // engine and the scene are set up, and taken over where it is first needed.
    renderer.openWhenNeeded({.backend = options_.window ? engine::RenderBackend::Window : engine::RenderBackend::Headless,
                             .width = options_.screenWidth,
                             .height = options_.screenHeight,
                             .programCache = engine::ProgramBinaryCache::defaultFolder()});
    struct ContextSettled {
        engine::Renderer& renderer;
        ~ContextSettled() { renderer.settle(); }
    } contextSettled{renderer};
    // --timeout holds whatever a frame or a worker is doing: past a grace period the process ends.
    std::mutex watchMutex;
    std::condition_variable watchWake;
    bool runOver = false;
    std::thread watchdog;
    if (options_.timeout) {
        // Saturated: the steady clock's nanoseconds overflow from about 9.2e9 s on.
        const double seconds = *options_.timeout + kTimeoutGraceSeconds;
        const auto limit = std::chrono::duration<double>(seconds < 1e9 ? seconds : 1e9);
        watchdog = std::thread([&watchMutex, &watchWake, &runOver, limit, timeout = *options_.timeout] {
            std::unique_lock lock(watchMutex);
            if (watchWake.wait_for(lock, limit, [&] { return runOver; })) return;
            std::fprintf(stderr, "norhaven: stopped after the time-out of %g s (the run did not end in time)\n", timeout);
            std::fflush(stderr);
            std::_Exit(3);
        });
    }
    auto endWatch = [&] {
        if (!watchdog.joinable()) return;
        {
            std::lock_guard lock(watchMutex);
            runOver = true;
        }
        watchWake.notify_all();
        watchdog.join();
    };

    int exitCode = 0;
    std::optional<GameWork::RunOutcome::State> headlessEnd;  // set when --frames, --until or --timeout ended the run
    {
        engine::Engine engine(std::move(eo));
        enginePtr = &engine;
        renderer.attach(engine);
        renderer.setWindowEventSink([&engine](const engine::WindowPointerEvent& e) {
            using K = engine::InputState::QueuedKind;
            using W = engine::WindowPointerEvent::Kind;
            const K kind = e.kind == W::MouseDown ? K::MouseDown : e.kind == W::MouseUp ? K::MouseUp
                         : e.kind == W::MouseMove ? K::MouseMove : e.kind == W::Wheel ? K::Wheel
                         : e.kind == W::TouchBegan ? K::TouchBegan : e.kind == W::TouchMoved ? K::TouchMoved
                                                                                         : K::TouchEnded;
            engine.input().queue(kind, e.button, {e.x, e.y}, e.wheel);
        });
        engine.screen().width = options_.screenWidth;
        engine.screen().height = options_.screenHeight;
        if (!engine.loadScene(options_.scene)) {
            // Missing or unreadable: the line before this one names the file and why.
            if (std::filesystem::exists(engine.options().scenesDir + "/" + options_.scene + ".json"))
                engine::Log::error("norhaven: cannot start with scene '" + options_.scene + "'");
            else
                engine::Log::error("norhaven: no scene '" + options_.scene + "' in " + engine.options().scenesDir);
            exitCode = 2;
        } else {
            const auto started = std::chrono::steady_clock::now();
            for (long frame = 1;; ++frame) {
                engine.step();
                for (auto& observer : observers()) observer();
                if (snapshots && (options_.snapshotAt.count(frame) ||
                                  (options_.snapshotEvery > 0 && frame % options_.snapshotEvery == 0)))
                    writeSnapshot(options_.snapshotDir, frame);
                if (markListener) {
                    std::vector<std::string> names;
                    {
                        std::lock_guard lock(markedMutex);
                        names.swap(marked);
                    }
                    for (auto& name : names) writeSnapshot(options_.snapshotDir, frame, name);
                }
                if (renderer.windowCloseRequested()) break;
                if (engine.quitRequested()) {
                    exitCode = engine.exitCode();
                    break;
                }
                if ((options_.frames && frame >= *options_.frames) || untilSeen) {
                    headlessEnd = GameWork::RunOutcome::Current();
                    break;
                }
                if (options_.timeout &&
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > *options_.timeout) {
                    engine::Log::error("norhaven: stopped after the time-out of " + std::to_string(*options_.timeout) + " s");
                    exitCode = kExitTimeout;
                    headlessEnd = GameWork::RunOutcome::Current();
                    break;
                }
            }
        }
        enginePtr = nullptr;
    }
    endWatch();
    if (headlessEnd) exitCode = headlessStatus(*headlessEnd, exitCode);
    return exitCode;
}

}  // namespace player
