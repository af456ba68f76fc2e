// The engine instance: owns the scene objects, runs the frame loop and holds
// the platform services (profile and paths, settings store, screen, quit and
// URL requests). One is current at a time; tests make a fresh one per case.
//
// A frame: main-thread dispatch, Start for new behaviours, Update, delayed
// calls, frame tasks, the animation phase (tweens, animators), LateUpdate,
// the render phase, OnPostRender, end-of-frame tasks, the frame's audio mix, pending
// destruction, scene loads requested during the frame.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/audio/AudioOptions.h"
#include "engine/core/FrameBudget.h"
#include "engine/core/FrameClock.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneData.h"
#include "engine/core/Time.h"
#include "engine/input/InputFeed.h"
#include "engine/input/InputState.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SettingsStore.h"
#include "engine/tasks/TaskScheduler.h"

namespace engine {

class AnimationSystem;
class AudioSystem;
class Behaviour;
class Component;
class GameObject;
class Object;
class Transform;

struct EngineOptions {
    PlatformProfile profile = PlatformProfile::of(RuntimePlatform::LinuxPlayer);
    std::string appDataPath = ".";                    // the installed application's own data
    std::string persistentDataPath = ".";             // writable per-application folder
    std::string scenesDir = "app/scenes";             // scene data, <name>.json
    std::string settingsFile;                         // settings store file ("" = in memory only)
    std::optional<NetworkReachability> reachability;  // forced; detected when absent
    std::unique_ptr<FrameClock> clock;                // default: fixed steps of 1/60 s
    std::optional<InputFeed> inputFeed;               // scripted input of a headless run
    AudioOptions audio;                               // default: headless mixing, no file
    std::vector<std::string> commandLine;             // the player's arguments, program name first
};

// Points of the frame where engine modules (UI) run their own pass: after
// input was read and before Start/Update; after LateUpdate, right before the
// render phase.
enum class FrameStage { Input, Render };

enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

struct ScreenState {
    int width = 1080;
    int height = 1920;
    bool fullScreen = true;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    int sleepTimeout = -2;  // -1 never sleep, -2 system setting
};

// Background scene load: done once the scene has replaced the loaded ones.
class AsyncOperation {
public:
    bool isDone() const { return done_; }
    float progress() const { return done_ ? 1.0f : 0.0f; }

private:
    friend class Engine;
    bool done_ = false;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static Engine* currentOrNull();

    // Runs one frame.
    void step();
    // Runs frames until stop() returns true after a frame, or a quit was requested.
    void run(const std::function<bool()>& stop = {});

    const TimeState& time() const { return time_; }
    void setTimeScale(float scale) { time_.timeScale = scale; }
    double realtimeSinceStartup() const;
    FrameClock& clock() { return *clock_; }
    // The frame's budget for socket events and main-thread completions.
    FrameBudget& frameBudget() { return budget_; }
    void setClock(std::unique_ptr<FrameClock> clock) { clock_ = std::move(clock); }

    // Scene objects.
    GameObject* createObject(const std::string& name);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    std::vector<GameObject*> rootObjects() const;
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& go : objectsFor<T>()) {
            if (go->destroying_ || (!includeInactive && !go->activeInHierarchy())) continue;
            for (T* t : go->template GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    // The same walk for a class that marks itself with a role bit (see
    // Component::roles): no casts or lists per object, for per-frame lookups.
    template <class T>
    std::vector<T*> findObjectsWithRole(uint32_t role) const {
        std::vector<T*> out;
        for (auto& go : objectsFor<T>()) {
            if (go->destroying_ || !go->activeInHierarchy()) continue;
            for (auto& c : go->components_)
                if ((c->roles() & role) && !go->isGoneForWalk(c.get())) out.push_back(static_cast<T*>(c.get()));
        }
        return out;
    }
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (auto& go : objectsFor<T>()) {
            if (go->destroying_ || (!includeInactive && !go->activeInHierarchy())) continue;
            if (T* t = go->template GetComponent<T>()) return t;
        }
        return nullptr;
    }
    void destroy(Object* object, float delaySeconds);
    void destroyImmediate(Object* object);
    void dontDestroyOnLoad(Object* object);

    // Scenes: load scene data (<scenesDir>/<name>.json) replacing the loaded
    // scenes; objects that survive scene loads stay. Inside a frame the
    // blocking form takes effect at the end of that frame.
    bool loadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> loadSceneAsync(const std::string& name);
    const std::string& activeSceneName() const { return activeScene_; }
    // Builds objects from scene data (the "objects" array form) into the active scene.
    std::vector<GameObject*> instantiateSceneData(const nlohmann::json& data, Transform* parent = nullptr);
    std::vector<GameObject*> instantiateSceneData(const SceneData& data, Transform* parent = nullptr);

    TaskScheduler& tasks() { return tasks_; }

    // The mixer, created on first use (at once when the mix goes to a file or a device).
    AudioSystem& audio();
    bool hasAudio() const { return audio_ != nullptr; }
    // Tweens, animators and animation players, created on first use.
    AnimationSystem& animation();
    bool hasAnimation() const { return animation_ != nullptr; }
    // The render phase of a frame (after LateUpdate, before OnPostRender);
    // the renderer installs itself here. Empty: frames draw nothing.
    void setRenderPhase(std::function<void()> phase) { renderPhase_ = std::move(phase); }

    // Delayed calls of a behaviour's registered method by name.
    void invoke(Behaviour* target, const std::string& method, float delay, float repeat);
    bool isInvoking(const Behaviour* target, const std::string& method) const;
    void cancelInvoke(const Behaviour* target, const std::string& method);

    // Platform services.
    const EngineOptions& options() const { return options_; }
    const PlatformProfile& profile() const { return options_.profile; }
    SettingsStore& settings() { return settings_; }
    NetworkReachability reachability() const;
    void setReachability(std::optional<NetworkReachability> forced) { options_.reachability = forced; }
    ScreenState& screen() { return screen_; }
    int targetFrameRate() const { return targetFrameRate_; }
    void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
    bool multiTouchEnabled() const { return multiTouch_; }
    void setMultiTouchEnabled(bool on) { multiTouch_ = on; }
    void requestQuit(int exitCode);
    bool quitRequested() const { return quitRequested_; }
    int exitCode() const { return exitCode_; }
    void openUrl(const std::string& url);
    const std::vector<std::string>& openedUrls() const { return openedUrls_; }

    InputState& input() { return input_; }
    void setInputFeed(std::optional<InputFeed> feed) { options_.inputFeed = std::move(feed); }
    // Runs fn(engine) at that stage of every frame of every engine.
    static void addFrameStageHook(FrameStage stage, std::function<void(Engine&)> fn);

    // Hooks run when this engine is torn down (per-run statics reset themselves here).
    static void addRunResetHook(std::function<void()> hook);

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    // The object list as a name that depends on T, so the lookups above are
    // checked where they are used (a caller naming a component type has
    // GameObject complete) and this header needs GameObject declared only.
    template <class T>
    const std::vector<std::unique_ptr<GameObject>>& objectsFor() const {
        return objects_;
    }
    void registerComponent(Component* c);
    void unregisterComponent(Component* c);
    void awakeAndEnable(Component* c);
    void activationChanged(GameObject* go, bool nowActive);
    void destroyObjectNow(GameObject* go);
    void destroyComponentNow(Component* c);
    void processPendingDestroys();
    void runDelayedCalls();
    void performSceneLoad(const std::string& name, const SceneData& data);
    std::optional<SceneData> readSceneData(const std::string& name) const;
    void compactSlots();

    EngineOptions options_;
    std::unique_ptr<FrameClock> clock_;
    FrameBudget budget_;
    TimeState time_;
    SettingsStore settings_;
    ScreenState screen_;
    InputState input_;
    int targetFrameRate_ = -1;
    bool multiTouch_ = false;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    std::vector<std::string> openedUrls_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<Object>> graveyard_;  // destroyed this frame; freed at its end
    struct Slot {
        Component* component;  // nullptr = gone
        uint8_t phases;        // frame calls still made (Component's phase bits)
    };
    std::vector<Slot> slots_;  // behaviours, in creation order
    size_t freeSlots_ = 0;
    size_t unstarted_ = 0;  // listed behaviours whose Start has not run
    struct PendingDestroy {
        Handle<Object> object;
        double due;
    };
    std::vector<PendingDestroy> pendingDestroys_;
    struct DelayedCall {
        Handle<Behaviour> target;
        std::string method;
        double due;
        float repeat;  // <= 0: once
        bool cancelled = false;
    };
    std::vector<DelayedCall> delayedCalls_;
    TaskScheduler tasks_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<AnimationSystem> animation_;
    bool inFrame_ = false;
    std::function<void()> renderPhase_;

    std::string activeScene_;
    int nextSceneHandle_ = 1;
    int activeSceneHandle_ = 1;
    std::optional<std::string> pendingSceneLoad_;
    struct AsyncLoad {
        std::string name;
        std::future<std::optional<SceneData>> data;
        std::shared_ptr<AsyncOperation> operation;
    };
    std::vector<AsyncLoad> asyncLoads_;
    std::chrono::steady_clock::time_point startedAt_;
};

}  // namespace engine
