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
        engine::Log::error("norhaven: a gameplay exception escaped an entry call: " +
                           firstLine(state.gameplayException));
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

// --until: set once a log line holds the text; log lines may come from any thread.
class UntilText {
public:
    explicit UntilText(const std::optional<std::string>& text) {
        if (text)
            listener_.emplace([this, text = *text](const engine::LogEntry& e) {
                if (e.text.find(text) != std::string::npos) seen_ = true;
            });
    }
    bool seen() const { return seen_; }

private:
    std::atomic<bool> seen_{false};
    std::optional<engine::ScopedLogListener> listener_;
};

// --snapshot-on: the picture names whose text was logged since the last take.
class SnapshotMarks {
public:
    explicit SnapshotMarks(const std::vector<std::pair<std::string, std::string>>& marks)
        : marks_(marks), used_(marks.size(), false) {
        if (!marks_.empty()) listener_.emplace([this](const engine::LogEntry& e) { mark(e.text); });
    }
    std::vector<std::string> take() {
        std::vector<std::string> names;
        std::lock_guard lock(mutex_);
        names.swap(pending_);
        return names;
    }

private:
    void mark(const std::string& text) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < marks_.size(); ++i)
            if (!used_[i] && text.find(marks_[i].first) != std::string::npos) {
                used_[i] = true;
                pending_.push_back(marks_[i].second + ".png");
            }
    }

    const std::vector<std::pair<std::string, std::string>>& marks_;
    std::mutex mutex_;
    std::vector<bool> used_;
    std::vector<std::string> pending_;
    std::optional<engine::ScopedLogListener> listener_;
};

// --timeout holds whatever a frame or a worker is doing: past a grace period
// the process ends. Destroying the watch ends it.
class TimeoutWatch {
public:
    explicit TimeoutWatch(std::optional<double> timeout) {
        if (!timeout) return;
        // Saturated: the steady clock's nanoseconds overflow from about 9.2e9 s on.
        const double seconds = *timeout + kTimeoutGraceSeconds;
        const auto limit = std::chrono::duration<double>(seconds < 1e9 ? seconds : 1e9);
        thread_ = std::thread([this, limit, timeout = *timeout] {
            std::unique_lock lock(mutex_);
            if (wake_.wait_for(lock, limit, [this] { return over_; })) return;
            std::fprintf(stderr, "norhaven: stopped after the time-out of %g s (the run did not end in time)\n",
                         timeout);
            std::fflush(stderr);
            std::_Exit(kExitTimeout);
        });
    }
    ~TimeoutWatch() {
        if (!thread_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            over_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool over_ = false;
    std::thread thread_;
};

// The context made on a thread is waited for whenever the run ends, so no
// thread is still inside EGL when the process exits.
struct ContextSettled {
    engine::Renderer& renderer;
    ~ContextSettled() { renderer.settle(); }
};

std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

bool createFolder(const std::string& dir, const char* what) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!ec) return true;
    std::fprintf(stderr, "norhaven: cannot create %s %s: %s\n", what, dir.c_str(), ec.message().c_str());
    return false;
}

// Pointer events of the window reach the engine as queued input.
void forwardWindowInput(engine::Renderer& renderer, engine::Engine& engine) {
    renderer.setWindowEventSink([&engine](const engine::WindowPointerEvent& e) {
        using K = engine::InputState::QueuedKind;
        using W = engine::WindowPointerEvent::Kind;
        const K kind = e.kind == W::MouseDown    ? K::MouseDown
                       : e.kind == W::MouseUp    ? K::MouseUp
                       : e.kind == W::MouseMove  ? K::MouseMove
                       : e.kind == W::Wheel      ? K::Wheel
                       : e.kind == W::TouchBegan ? K::TouchBegan
                       : e.kind == W::TouchMoved ? K::TouchMoved
                                                 : K::TouchEnded;
        engine.input().queue(kind, e.button, {e.x, e.y}, e.wheel);
    });
}

// The first scene, or exit 2 with a line saying what is wrong with it.
bool loadFirstScene(engine::Engine& engine, const std::string& scene) {
    if (engine.loadScene(scene)) return true;
    // Missing or unreadable: the line before this one names the file and why.
    if (fs::exists(engine.options().scenesDir + "/" + scene + ".json"))
        engine::Log::error("norhaven: cannot start with scene '" + scene + "'");
    else engine::Log::error("norhaven: no scene '" + scene + "' in " + engine.options().scenesDir);
    return false;
}

// Engine options from the command line; false (said on stderr) for an unreadable --input file.
// The frame interval asks the engine once it runs.
bool makeEngineOptions(const PlayerOptions& options, engine::Engine* const& running, engine::EngineOptions& eo) {
    if (!options.inputFile.empty()) {
        std::string error;
        eo.inputFeed = engine::InputFeed::load(options.inputFile, error);
        if (!eo.inputFeed) {
            std::fprintf(stderr, "norhaven: %s\n", error.c_str());
            return false;
        }
    }
    eo.profile = options.profile;
    eo.appDataPath = withoutTrailingSlashes(fs::absolute(options.appDir).lexically_normal().string());
    eo.persistentDataPath = withoutTrailingSlashes(fs::absolute(options.dataRoot).lexically_normal().string());
    eo.scenesDir = options.scenesDir.empty() ? engine::InstallLayout::shippedFilesDir() + "/scenes" : options.scenesDir;
    eo.settingsFile = eo.persistentDataPath + "/prefs.json";
    eo.reachability = options.network;
    eo.audio = options.audio;
    eo.commandLine = options.arguments;
    auto interval = [&options, &running] {
        if (options.fps) return 1.0 / *options.fps;
        const int target = running ? running->targetFrameRate() : -1;
        return 1.0 / (target > 0 ? target : 60);
    };
    if (options.fast) eo.clock = std::make_unique<FastClock>(interval);
    else if (options.steady) eo.clock = std::make_unique<SteadyClock>(interval);
    else eo.clock = std::make_unique<engine::RealTimeClock>(interval);
    engine::WebRequest::setLocalRequestsInline(options.fast);
    return true;
}

bool takesSnapshots(const PlayerOptions& options) {
    return !options.snapshotAt.empty() || options.snapshotEvery > 0 || !options.snapshotOn.empty();
}

// Steps frames until a stop condition; returns the exit code so far.
int runFrames(const PlayerOptions& options, engine::Engine& engine, const UntilText& until, SnapshotMarks& marks,
              std::optional<GameWork::RunOutcome::State>& headlessEnd) {
    engine::Renderer& renderer = engine::Renderer::instance();
    const bool snapshots = takesSnapshots(options);
    const auto started = std::chrono::steady_clock::now();
    for (long frame = 1;; ++frame) {
        engine.step();
        for (auto& observer : observers()) observer();
        if (snapshots &&
            (options.snapshotAt.count(frame) || (options.snapshotEvery > 0 && frame % options.snapshotEvery == 0)))
            writeSnapshot(options.snapshotDir, frame);
        for (auto& name : marks.take()) writeSnapshot(options.snapshotDir, frame, name);
        if (renderer.windowCloseRequested()) return 0;
        if (engine.quitRequested()) return engine.exitCode();
        if ((options.frames && frame >= *options.frames) || until.seen()) {
            headlessEnd = GameWork::RunOutcome::Current();
            return 0;
        }
        if (options.timeout &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() > *options.timeout) {
            engine::Log::error("norhaven: stopped after the time-out of " + std::to_string(*options.timeout) + " s");
            headlessEnd = GameWork::RunOutcome::Current();
            return kExitTimeout;
        }
    }
}

}  // namespace

Player::Player(PlayerOptions options) : options_(std::move(options)) {}

void Player::addFrameObserver(std::function<void()> observer) { observers().push_back(std::move(observer)); }

int Player::run() {
    engine::LogRing::global();  // the log viewer shows every line since start
    engine::Log::setLevel(options_.logLevel);
    engine::Log::setFormat(options_.logFormat);
    ProgressDisplay::Install();
    if (!options_.logFile.empty() && !engine::Log::setFile(options_.logFile)) {
        std::fprintf(stderr, "norhaven: cannot open log file %s\n", options_.logFile.c_str());
        return 2;
    }
    applySettings(options_);
    if (!createFolder(options_.dataRoot, "data folder")) return 2;
    engine::Font::setFontFiles(options_.uiFont, options_.uiFallbackFont);
    engine::Engine* running = nullptr;
    engine::EngineOptions engineOptions;
    if (!makeEngineOptions(options_, running, engineOptions)) return 2;

    UntilText until(options_.until);
    SnapshotMarks marks(options_.snapshotOn);
    engine::Random::InitState(options_.seed.value_or(1));
    if (takesSnapshots(options_) && !createFolder(options_.snapshotDir, "snapshot folder")) return 2;
    engine::Renderer& renderer = engine::Renderer::instance();
    // The GL context takes most of start-up: it is made on a thread while the
    // engine and the scene are set up, and taken over where it is first needed.
    renderer.openWhenNeeded(
        {.backend = options_.window ? engine::RenderBackend::Window : engine::RenderBackend::Headless,
         .width = options_.screenWidth,
         .height = options_.screenHeight,
         .programCache = engine::ProgramBinaryCache::defaultFolder()});
    ContextSettled contextSettled{renderer};
    std::optional<GameWork::RunOutcome::State> headlessEnd;  // set when --frames, --until or --timeout ended the run
    int exitCode = 0;
    {
        TimeoutWatch watch(options_.timeout);
        engine::Engine engine(std::move(engineOptions));
        running = &engine;
        renderer.attach(engine);
        forwardWindowInput(renderer, engine);
        engine.screen().width = options_.screenWidth;
        engine.screen().height = options_.screenHeight;
        exitCode = loadFirstScene(engine, options_.scene) ? runFrames(options_, engine, until, marks, headlessEnd) : 2;
        running = nullptr;
    }
    if (headlessEnd) exitCode = headlessStatus(*headlessEnd, exitCode);
    return exitCode;
}

}  // namespace player
