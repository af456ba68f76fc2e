/*
 * Owns the scene objects and drives them frame by frame. step() advances time and input, then runs
 * start calls, updates, delayed calls, tasks, rendering and sound in a fixed order, and leaves
 * queued destruction and scene changes to the end of the frame. Behaviours are called through
 * slots_, whose entries are emptied during a frame and compacted after it, while destroyed objects
 * wait in graveyard_ so that pointers still on the stack stay valid. Scene data is built into
 * inactive roots, wired up, and only then activated.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/tasks/MainThread.h"

namespace engine {

namespace {
Engine* currentEngine = nullptr;

// A function-local static is built on first use, so a hook added from another source file's static
// initializer finds the list ready. The hooks belong to the process, not to one engine, and run
// each time an engine is destroyed.
std::vector<std::function<void()>>& runResetHooks() {
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

}  // namespace

// These three read 0 when no engine exists, so task code can ask for the time before or after a
// run.
int64_t currentFrameForTasks() { return currentEngine ? currentEngine->time().frameCount : 0; }
double currentTimeForTasks() { return currentEngine ? currentEngine->time().time : 0; }
double currentUnscaledTimeForTasks() { return currentEngine ? currentEngine->time().unscaledTime : 0; }

Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      clock_(options_.clock ? std::move(options_.clock) : std::make_unique<FixedStepClock>(1.0 / 60.0)),
      settings_(options_.settingsFile),
      startedAt_(std::chrono::steady_clock::now()) {
    if (currentEngine) Log::warning("a second engine was created; it replaces the current one");
    currentEngine = this;
    MainThread::adoptCurrentThread();
    input_.mobile = options_.profile.isMobile;
    activeScene_ = "";
    // Sound is opened at once only when it goes to a file or a device; otherwise audio() creates
    // it on first use, and step() skips it until then.
    if (!options_.audio.outFile.empty() || options_.audio.mode == AudioMode::Device) audio();
}

Engine::~Engine() {
    // Tasks go first, so none is left to resume on an object that is being torn down. The engine
    // stays current until the last line, so destruction callbacks and reset hooks can still reach
    // it through Engine::current().
    tasks_.clear();
    // Application exit: every object receives its disable and destruction calls.
    for (GameObject* root : rootObjects()) destroyObjectNow(root);
    graveyard_.clear();
    objects_.clear();
    audio_.reset();
    animation_.reset();
    settings_.Save();
    for (auto& hook : runResetHooks()) hook();
    MainThread::discardPending();
    // A newer engine may have replaced this one; its pointer must then be left alone.
    if (currentEngine == this) currentEngine = nullptr;
}

Engine& Engine::current() {
    if (!currentEngine) {
        Log::error("no engine is running");
        std::abort();
    }
    return *currentEngine;
}

Engine* Engine::currentOrNull() { return currentEngine; }

void Engine::addRunResetHook(std::function<void()> hook) { runResetHooks().push_back(std::move(hook)); }

namespace {
std::vector<std::function<void(Engine&)>>& stageHooks(FrameStage stage) {
    // The stage's value is the index, so FrameStage values must stay within 0 and 1 unless this
    // array grows.
    static std::vector<std::function<void(Engine&)>> hooks[2];
    return hooks[static_cast<int>(stage)];
}
}  // namespace

void Engine::addFrameStageHook(FrameStage stage, std::function<void(Engine&)> fn) {
    stageHooks(stage).push_back(std::move(fn));
}

// Real elapsed time from the steady clock, independent of the frame clock and of timeScale.
double Engine::realtimeSinceStartup() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
}

// ---------------------------------------------------------------- frame loop

void Engine::step() {
    const double dt = clock_->nextFrame();
    budget_.begin();
    inFrame_ = true;
    time_.frameCount++;
    time_.unscaledDeltaTime = static_cast<float>(dt);
    // Only the scaled values follow timeScale: with dt 0.02 and timeScale 0.5, deltaTime is 0.01
    // and unscaledDeltaTime 0.02. At timeScale 0, time stands still while unscaledTime goes on.
    time_.deltaTime = static_cast<float>(dt * time_.timeScale);
    time_.unscaledTime += dt;
    time_.time += dt * time_.timeScale;

    input_.beginFrame();
    if (options_.inputFeed) options_.inputFeed->apply(time_.frameCount, input_);

    MainThread::drain(budget_);
    for (auto it = asyncLoads_.begin(); it != asyncLoads_.end();) {
        // A zero wait only polls, so a slow read never holds up the frame; the load is looked at
        // again in the next one.
        if (it->data.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            ++it;
            continue;
        }
        auto data = it->data.get();
        if (data) performSceneLoad(it->name, *data);
        // The operation also completes when the data could not be read; the current scene then
        // stays as it is.
        it->operation->done_ = true;
        it = asyncLoads_.erase(it);
    }

    // The cast is valid because registerComponent lists behaviours only. An entry is null once its
    // component was destroyed earlier in this frame.
    auto isLive = [](Component* c) {
        return c && static_cast<Behaviour*>(c)->enabled() && !c->destroyedOnMainThread() &&
               c->gameObject_->activeInHierarchy();
    };
    for (auto& hook : stageHooks(FrameStage::Input)) hook(*this);
    size_t n = slots_.size();
    // unstarted_ ends the scan as soon as no listed behaviour still waits for Start. The count n
    // is taken first, so a behaviour added inside a Start call gets its own Start in the next
    // frame; one that is inactive or disabled keeps waiting.
    for (size_t i = 0; i < n && unstarted_ > 0; ++i) {
        Component* c = slots_[i].component;
        if (isLive(c) && !c->started_) {
            // Marked before the call, so the count and flag are already right if Start destroys
            // its own component and unregisterComponent looks at them.
            c->started_ = true;
            --unstarted_;
            c->Start();
        }
    }
    // One frame call over the behaviours listed before it began, skipping
    // those whose call is known to be empty. The list may grow (or lose
    // entries) during a call, so it is indexed afresh after each one.
    auto callPhase = [&](uint8_t phase, void (Component::*call)()) {
        const size_t count = slots_.size();
        for (size_t i = 0; i < count; ++i) {
            if (!(slots_[i].phases & phase)) continue;
            Component* c = slots_[i].component;
            if (!isLive(c) || !c->started_) continue;
            (c->*call)();
            // The call may have destroyed c and emptied its slot, hence the comparison first. A
            // default Update sets bit 1 in emptyPhases_, so phases goes from 7 to 6 and later
            // frames skip that call without touching the component.
            if (slots_[i].component == c && (c->emptyPhases_ & phase)) slots_[i].phases &= uint8_t(~phase);
        }
    };
    callPhase(Component::kUpdatePhase, &Component::Update);
    runDelayedCalls();
    tasks_.run(TaskScheduler::Phase::Frame);
    if (animation_) animation_->advance(time_.deltaTime, time_.unscaledDeltaTime, time_.frameCount);
    callPhase(Component::kLateUpdatePhase, &Component::LateUpdate);
    for (auto& hook : stageHooks(FrameStage::Render)) hook(*this);
    if (renderPhase_) renderPhase_();
    callPhase(Component::kPostRenderPhase, &Component::OnPostRender);
    tasks_.run(TaskScheduler::Phase::EndOfFrame);
    // The frame's sound, after every call that could start or stop some.
    if (audio_) audio_->advance(dt);

    // Due destruction comes before a queued scene load, so objects already given up are gone
    // before the new scene is built.
    processPendingDestroys();
    if (pendingSceneLoad_) {
        // The name is taken out before loading, so a loadScene made by a callback of the new scene
        // is kept for the next frame instead of being wiped.
        std::string name = std::move(*pendingSceneLoad_);
        pendingSceneLoad_.reset();
        if (auto data = readSceneData(name)) performSceneLoad(name, *data);
    }
    // Memory is freed only here, after the last callback of the frame. Slots are compacted
    // afterwards because the loops above rely on indexes that do not shift.
    graveyard_.clear();
    compactSlots();
    inFrame_ = false;
}

void Engine::run(const std::function<bool()>& stop) {
    // The condition is tested between frames, so a quit requested inside a frame lets it finish.
    // stop may be empty, and is asked only after a step.
    while (!quitRequested_) {
        step();
        if (stop && stop()) break;
    }
}

AudioSystem& Engine::audio() {
    if (!audio_) audio_ = std::make_unique<AudioSystem>(options_.audio);
    return *audio_;
}

AnimationSystem& Engine::animation() {
    if (!animation_) animation_ = std::make_unique<AnimationSystem>();
    return *animation_;
}

// ---------------------------------------------------------------- objects

GameObject* Engine::createObject(const std::string& name) {
    MainThread::check("creating a scene object");
    auto go = std::unique_ptr<GameObject>(new GameObject());
    GameObject* raw = go.get();
    raw->setName(name);
    raw->scene_ = activeSceneHandle_;
    // index_ mirrors the position in objects_ and lets destroyObjectNow remove the object without
    // a search; whatever moves an entry must update it.
    raw->index_ = objects_.size();
    objects_.push_back(std::move(go));
    // Every object gets its Transform here, and much of this code uses transform() without a null
    // check.
    raw->AddComponent<Transform>();
    return raw;
}

// Returns a separate list, so callers can destroy roots while walking it, although destruction
// reorders objects_.
std::vector<GameObject*> Engine::rootObjects() const {
    std::vector<GameObject*> out;
    for (auto& go : objects_)
        if (!go->destroying_ && !go->transform()->parent()) out.push_back(go.get());
    return out;
}

void Engine::registerComponent(Component* c) {
    if (!c->isBehaviour_) return;
    c->slot_ = static_cast<int>(slots_.size());
    // All three frame calls start switched on; step() switches off those that prove to be the
    // empty defaults.
    slots_.push_back({c, uint8_t(Component::kUpdatePhase | Component::kLateUpdatePhase | Component::kPostRenderPhase)});
    ++unstarted_;
}

void Engine::unregisterComponent(Component* c) {
    // Covers components that were never listed as well as a second call for the same one, so the
    // counters are not changed twice.
    if (c->slot_ < 0) return;
    // The entry is emptied, not erased, because a frame loop may be walking slots_ by index right
    // now.
    slots_[c->slot_] = {nullptr, 0};
    c->slot_ = -1;
    if (!c->started_) --unstarted_;
    ++freeSlots_;
}

void Engine::compactSlots() {
    if (freeSlots_ == 0) return;
    // erase_if keeps the order, so behaviours go on being called in the order they were
    // registered. For A, empty, B the list becomes A, B and B's slot_ changes from 2 to 1.
    std::erase_if(slots_, [](const Slot& s) { return !s.component; });
    for (size_t i = 0; i < slots_.size(); ++i) slots_[i].component->slot_ = static_cast<int>(i);
    freeSlots_ = 0;
}

void Engine::awakeAndEnable(Component* c) {
    GameObject* go = c->gameObject_;
    if (!go->activeInHierarchy() || c->awoken_) return;
    // Set before Awake, so that an activation change made inside it does not run Awake again.
    c->awoken_ = true;
    c->Awake();
    // Awake may have destroyed the component or deactivated its object, and OnEnable must not
    // follow then.
    if (c->isDestroyed() || !go->activeInHierarchy()) return;
    // A disabled behaviour still gets Awake, but its OnEnable waits for setEnabled. Plain
    // components have no enabled flag and count as enabled.
    if (!c->isBehaviour_ || static_cast<Behaviour*>(c)->enabled()) {
        c->enableCalled_ = true;
        c->OnEnable();
    }
}

// Passes a change of an object's activation down its tree. A component added while the object was
// inactive gets its Awake here, on the first activation. Children that are inactive by themselves
// are skipped with their subtrees, since the parent's change makes no difference to them.
void Engine::activationChanged(GameObject* go, bool nowActive) {
    for (Component* c : go->components()) {
        if (c->isDestroyed()) continue;
        if (nowActive) {
            if (!c->awoken_) {
                awakeAndEnable(c);
            } else if (c->isBehaviour_ && static_cast<Behaviour*>(c)->enabled() && !c->enableCalled_) {
                c->enableCalled_ = true;
                c->OnEnable();
            }
        } else {
            if (c->enableCalled_) {
                c->enableCalled_ = false;
                c->OnDisable();
            }
            // Deactivating an object stops the frame tasks of its behaviours.
            if (c->isBehaviour_) tasks_.stopAll(static_cast<Behaviour*>(c));
        }
    }
    for (Transform* child : go->transform()->children())
        if (child->gameObject()->activeSelf()) activationChanged(child->gameObject(), nowActive);
}

// Only queues the request: the object lives at least until the end of the frame. The due time is
// in scaled time, so at time 10 a delay of 2.5 gives 12.5, and a negative delay counts as 0.
void Engine::destroy(Object* object, float delaySeconds) {
    if (!object || object->isDestroyed()) return;
    pendingDestroys_.push_back({Handle<Object>(object), time_.time + std::max(0.0f, delaySeconds)});
}

// Runs the destruction callbacks before returning, while the memory lasts until graveyard_ is
// cleared. Objects that are neither scene objects nor components are ignored.
void Engine::destroyImmediate(Object* object) {
    if (!object || object->isDestroyed()) return;
    if (auto* go = dynamic_cast<GameObject*>(object)) destroyObjectNow(go);
    else if (auto* c = dynamic_cast<Component*>(object)) destroyComponentNow(c);
}

void Engine::processPendingDestroys() {
    // Destruction hooks may destroy more; keep going until nothing due is left.
    for (;;) {
        // Due objects are collected before any is destroyed, because callbacks may add to
        // pendingDestroys_ and upset the iteration. The raw pointers stay valid since destroyed
        // objects move to the graveyard, and one listed twice is ignored the second time by
        // destroyImmediate.
        std::vector<Object*> due;
        for (auto it = pendingDestroys_.begin(); it != pendingDestroys_.end();) {
            // The handle is empty when the object was destroyed some other way before its time
            // came.
            if (!it->object) {
                it = pendingDestroys_.erase(it);
            } else if (timeReached(time_.time, it->due)) {
                due.push_back(it->object.get());
                it = pendingDestroys_.erase(it);
            } else {
                ++it;
            }
        }
        if (due.empty()) return;
        for (Object* o : due) destroyImmediate(o);
    }
}

void Engine::destroyObjectNow(GameObject* go) {
    if (!go || go->destroying_) return;
    // Set first, so a callback that destroys the same object again returns at once, and
    // rootObjects() no longer lists it.
    go->destroying_ = true;
    // A copy, because each destroyed child detaches itself from this transform's list. Children
    // are torn down completely before their parent's own callbacks begin.
    const std::vector<Transform*> children = go->transform()->children();
    for (Transform* child : children) destroyObjectNow(child->gameObject());
    const std::vector<Component*> components = go->components();
    // All OnDisable calls come before the first OnDestroy, and nothing is marked destroyed until
    // both rounds are over, so callbacks can still use the sibling components.
    for (Component* c : components)
        if (c->enableCalled_) {
            c->enableCalled_ = false;
            c->OnDisable();
        }
    for (Component* c : components)
        if (c->awoken_) c->OnDestroy();
    for (Component* c : components) {
        unregisterComponent(c);
        c->markDestroyed();
    }
    go->transform()->detach();
    go->markDestroyed();
    // Keep the memory until the frame ends: callers up the stack may still hold it.
    const size_t index = go->index_;
    std::unique_ptr<GameObject> owned = std::move(objects_[index]);
    // Fills the gap with the last object instead of shifting the rest: removing index 1 of 5 moves
    // the object at 4 to 1. The last one itself must not take this path, as moving it onto itself
    // would leave nothing to index. The order of objects_ is therefore not the order of creation.
    if (index + 1 != objects_.size()) {
        objects_[index] = std::move(objects_.back());
        objects_[index]->index_ = index;
    }
    objects_.pop_back();
    graveyard_.push_back(std::move(owned));
}

void Engine::destroyComponentNow(Component* c) {
    if (dynamic_cast<Transform*>(c)) {
        Log::error("Can't destroy Transform component of '" + c->gameObject()->name() +
                   "'. If you want to destroy the game object, please call 'Destroy' on the game object instead.");
        return;
    }
    if (c->enableCalled_) {
        c->enableCalled_ = false;
        c->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    unregisterComponent(c);
    c->markDestroyed();
    auto& list = c->gameObject_->components_;
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == c) {
            // Ownership moves to the graveyard before the emptied entry is erased, so a component
            // that destroys itself can still return from its own method.
            graveyard_.push_back(std::move(*it));
            list.erase(it);
            break;
        }
}

void Engine::dontDestroyOnLoad(Object* object) {
    GameObject* go = dynamic_cast<GameObject*>(object);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(object)) go = c->gameObject();
    }
    if (!go || go->isDestroyed()) return;
    if (go->transform()->parent()) {
        Log::warning("DontDestroyOnLoad only works for root objects or components on root objects.");
        return;
    }
    // The flag on the root is enough for its whole tree, since performSceneLoad destroys by root.
    go->survivesSceneLoad_ = true;
    go->scene_ = -1;
}

// ---------------------------------------------------------------- delayed calls

void Engine::invoke(Behaviour* target, const std::string& method, float delay, float repeat) {
    // The name is looked up only when the call is due, so an unknown method is reported then and
    // not here.
    delayedCalls_.push_back({Handle<Behaviour>(target), method, time_.time + std::max(0.0f, delay), repeat});
}

bool Engine::isInvoking(const Behaviour* target, const std::string& method) const {
    return std::any_of(delayedCalls_.begin(), delayedCalls_.end(), [&](const DelayedCall& d) {
        // Cancelled entries stay in the list until runDelayedCalls sweeps them, so they have to be
        // left out here. A single call is marked before it runs and thus no longer counts inside
        // its own method.
        return !d.cancelled && d.target.get() == target && (method.empty() || d.method == method);
    });
}

void Engine::cancelInvoke(const Behaviour* target, const std::string& method) {
    // Entries are marked, not erased, because this may be called from a method that
    // runDelayedCalls is just running.
    for (auto& d : delayedCalls_)
        if (d.target.get() == target && (method.empty() || d.method == method)) d.cancelled = true;
}

void Engine::runDelayedCalls() {
    // Calls scheduled by the methods run below lie beyond n and wait for the next frame, even with
    // a delay of 0.
    const size_t n = delayedCalls_.size();
    for (size_t i = 0; i < n; ++i) {
        DelayedCall& d = delayedCalls_[i];
        if (d.cancelled || !d.target) {
            d.cancelled = true;
            continue;
        }
        // On an inactive object a due call is held back, not dropped, and runs once the object is
        // active again. The enabled flag is not asked.
        if (!timeReached(time_.time, d.due) || !d.target->gameObject()->activeInHierarchy()) continue;
        Behaviour* target = d.target.get();
        // Target and name are copied and the entry is updated before the call, because the method
        // may schedule more and reallocate the vector, leaving d dangling.
        const std::string method = d.method;
        // Counting from the due time, not from now, keeps the rhythm. With due 1.0, repeat 0.5 and
        // the time at 2.2, the call runs once in this frame and becomes due at 1.5, so missed
        // calls are made up one per frame.
        if (d.repeat > 0) d.due += d.repeat;
        else d.cancelled = true;
        const ClassInfo* info = target->classInfo();
        // Only a method registered without parameters is found; a class that is not registered has
        // no info at all and ends in the same error.
        const MethodInfo* m = info ? info->findMethod(method, 0) : nullptr;
        if (!m) {
            Log::error("Trying to Invoke method: " + (info ? info->name : std::string("?")) + "." + method +
                       " couldn't be called.");
            continue;
        }
        m->call(target, {});
    }
    std::erase_if(delayedCalls_, [](const DelayedCall& d) { return d.cancelled; });
}

// ---------------------------------------------------------------- platform

NetworkReachability Engine::reachability() const {
    return options_.reachability ? *options_.reachability : detectReachability();
}

void Engine::requestQuit(int exitCode) {
    // Only the first request is logged, while a later one still replaces the exit code.
    if (!quitRequested_) Log::info("Application.Quit requested");
    quitRequested_ = true;
    exitCode_ = exitCode;
}

void Engine::openUrl(const std::string& url) {
    Log::info("Application.OpenURL: " + url);
    openedUrls_.push_back(url);
}

// ---------------------------------------------------------------- scenes

std::optional<SceneData> Engine::readSceneData(const std::string& name) const {
    const std::string path = options_.scenesDir + "/" + name + ".json";
    std::ifstream in(path);
    if (!in) {
        Log::error("Scene '" + name + "' couldn't be loaded: no scene data at " + path);
        return std::nullopt;
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(in);
    } catch (const std::exception& e) {
        Log::error("Scene '" + name + "' couldn't be loaded: " + e.what());
        return std::nullopt;
    }
    std::string error;
    auto scene = SceneData::fromJson(document, error);
    if (!scene) Log::error("Scene '" + name + "' couldn't be loaded: " + path + ": " + error);
    return scene;
}

bool Engine::loadScene(const std::string& name) {
    MainThread::check("loading a scene");
    // Inside a frame the scene can't be replaced while its objects are being called. The data is
    // read here just to tell the caller whether it is usable; step() reads it again at the end of
    // the frame. A second call in the same frame replaces the name of the first.
    if (inFrame_) {
        if (!readSceneData(name)) return false;
        pendingSceneLoad_ = name;
        return true;
    }
    auto data = readSceneData(name);
    if (!data) return false;
    performSceneLoad(name, *data);
    return true;
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(const std::string& name) {
    auto operation = std::make_shared<AsyncOperation>();
    // Only reading and parsing happen on the other thread. step() builds the scene on its own
    // thread and then marks the operation the caller holds as done.
    asyncLoads_.push_back(
        {name, std::async(std::launch::async, [this, name] { return readSceneData(name); }), operation});
    return operation;
}

void Engine::performSceneLoad(const std::string& name, const SceneData& data) {
    // The old objects go first, so their destruction callbacks still see the old scene name. The
    // new handle must be set before building, because createObject stamps it on each object.
    for (GameObject* root : rootObjects())
        if (!root->survivesSceneLoad()) destroyObjectNow(root);
    activeSceneHandle_ = ++nextSceneHandle_;
    activeScene_ = name;
    instantiateSceneData(data, nullptr);
}

std::vector<GameObject*> Engine::instantiateSceneData(const nlohmann::json& data, Transform* parent) {
    std::string error;
    auto scene = SceneData::fromJson(data, error);
    if (!scene) {
        Log::error("scene data couldn't be used: " + error);
        return {};
    }
    return instantiateSceneData(*scene, parent);
}

namespace {

// The resolver of the scene being built, for fields set after its objects exist.
thread_local const std::function<GameObject*(const std::string&)>* g_scenePaths = nullptr;

// Makes a resolver visible to resolveScenePath for the length of a block. Putting the previous one
// back lets a field setter build further scene data without losing the outer resolver. Only a
// pointer is kept, so the function must outlive the scope.
struct ScenePathScope {
    explicit ScenePathScope(const std::function<GameObject*(const std::string&)>& f) : previous(g_scenePaths) {
        g_scenePaths = &f;
    }
    ~ScenePathScope() { g_scenePaths = previous; }
    const std::function<GameObject*(const std::string&)>* previous;
};

// A {"ref": ...} object inside an array or object, at most a few levels down
// (a list of calls, a call, its target): deeper nesting in hostile scene data
// costs no stack and is set with the plain values.
bool holdsReference(const nlohmann::json& v, int depth = 0) {
    if (v.is_object() && v.contains("ref") && v["ref"].is_string()) return true;
    // The field's value is at depth 0. A reference at depth 4 is still recognized by the test
    // above, but nothing below it is searched.
    if ((!v.is_array() && !v.is_object()) || depth >= 4) return false;
    for (auto& e : v)
        if (holdsReference(e, depth + 1)) return true;
    return false;
}

// A field that names an object by its path, set once every object exists.
struct SceneReference {
    // A handle, since the component may be destroyed before the references are set; the entry is
    // then skipped.
    Handle<Component> component;
    const FieldInfo* field;
    std::string path;
};
// Fields whose value holds references inside it (lists of objects, event
// calls): set once every object exists, while resolveScenePath sees them.
struct LateSceneField {
    Handle<Component> component;
    const FieldInfo* field;
    std::string type, key;
    // Points into the scene data being built, which must stay alive and unchanged until the late
    // fields are set.
    const nlohmann::json* value;
};
using SceneRoots = std::vector<std::pair<GameObject*, bool>>;  // root, its active flag in the data

Variant sceneValue(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>();
    // Integers are tested before numbers in general, as is_number() is true for them too and would
    // turn them into doubles.
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return v.get<std::string>();
    // A flat array becomes a list of texts: [1, 0.5, "x"] gives "1", "0.5" and "x", and an empty
    // array an empty list. An array with anything else inside goes on as JSON text.
    if (v.is_array() && std::all_of(v.begin(), v.end(), [](auto& e) { return e.is_string() || e.is_number(); })) {
        StringList list;
        // Numbers of vectors and colours travel as their text; their fields parse it.
        for (auto& e : v)
            if (e.is_string()) list.push_back(e.get<std::string>());
            else list.push_back(e.dump());
        return list;
    }
    // Vectors, colours, curves and the like: the field's type parses the JSON text.
    if (v.is_array() || v.is_object()) return v.dump();
    return std::monostate{};
}

// A path among the new roots first, then in the scene.
GameObject* findScenePath(const SceneRoots& roots, const std::string& path) {
    const auto slash = path.find('/');
    const std::string first = path.substr(0, slash);
    for (auto& [root, active] : roots) {
        if (root->name() != first) continue;
        if (slash == std::string::npos) return root;
        if (Transform* t = root->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return GameObject::Find(path);
}

void setSceneReferences(const std::vector<SceneReference>& references,
                        const std::function<GameObject*(const std::string&)>& resolve) {
    for (auto& r : references) {
        if (!r.component) continue;
        GameObject* target = resolve(r.path);
        if (!target) {
            Log::warning("scene data: reference '" + r.path + "' of field " + r.field->name + " names no object");
            continue;
        }
        if (!r.field->set(r.component.get(), Variant(static_cast<Object*>(target))))
            Log::warning("scene data: '" + r.path + "' does not fit field " + r.field->name);
    }
}

void setLateSceneFields(const std::vector<LateSceneField>& late,
                        const std::function<GameObject*(const std::string&)>& resolve) {
    // Setters in this loop that call resolveScenePath search the new roots first.
    const ScenePathScope scope(resolve);
    for (auto& l : late) {
        if (!l.component) continue;
        if (!l.field->set(l.component.get(), sceneValue(*l.value)))
            Log::warning("scene data: value of " + l.type + "." + l.key + " does not fit the field");
    }
}

}  // namespace

GameObject* resolveScenePath(const std::string& path) {
    if (g_scenePaths) return (*g_scenePaths)(path);
    return GameObject::Find(path);
}

// Builds in two passes, because a field may name an object that comes later in the data. The first
// creates the trees and sets plain values, the second sets values that hold references. The roots
// are activated last, and the returned list holds the roots only, in the order of the data.
std::vector<GameObject*> Engine::instantiateSceneData(const SceneData& data, Transform* parent) {
    std::vector<SceneReference> references;
    std::vector<LateSceneField> late;
    SceneRoots roots;

    // A std::function, so that the lambda can call itself for the children.
    std::function<GameObject*(const SceneObjectData&, Transform*, bool)> build =
        [&](const SceneObjectData& o, Transform* under, bool isRoot) -> GameObject* {
        GameObject* go = createObject(o.name);
        // Roots stay inactive until the whole tree is built and wired, so
        // creation calls see their fields set.
        go->activeSelf_ = isRoot ? false : o.active;
        go->refreshHierarchyActivation();
        if (isRoot) roots.emplace_back(go, o.active);
        // Done before components are added: a child already hangs under its inactive root then, so
        // adding them does not wake them.
        if (under) go->transform()->SetParent(under, false);
        go->setTag(o.tag);
        go->setLayer(o.layer);
        Transform* t = go->transform();
        t->setLocalPosition(o.position);
        t->setLocalEulerAngles(o.rotation);
        t->setLocalScale(o.scale);
        // Pairs each component with its own data, so one that could not be created does not shift
        // the fields of the others.
        std::vector<std::pair<Component*, const SceneComponentData*>> made;
        for (const SceneComponentData& cd : o.components) {
            const ClassInfo* info = ClassDB::find(cd.type);
            Component* c = info ? go->AddComponent(info) : nullptr;
            if (!c) {
                Log::error("scene data: cannot create component '" + cd.type + "' on '" + go->name() + "'");
                continue;
            }
            // Written directly because nothing is awake yet and no callback is due; activation
            // reads the flag later.
            if (auto* b = dynamic_cast<Behaviour*>(c)) b->enabled_ = cd.enabled;
            made.emplace_back(c, &cd);
        }
        // Field values are set once the children exist, so a field that
        // names a child by its path finds it.
        for (const SceneObjectData& child : o.children) build(child, t, false);
        for (auto [c, cd] : made) {
            // Not null here, since a component enters made only after its type was found.
            const ClassInfo* info = ClassDB::find(cd->type);
            for (const auto& [key, value] : cd->fields) {
                const FieldInfo* field = info->findField(key);
                if (!field || !field->set) {
                    Log::warning("scene data: " + cd->type + " has no settable field '" + key + "'");
                    continue;
                }
                if (value.is_object() && value.contains("ref")) {
                    references.push_back({Handle<Component>(c), field, value["ref"].get<std::string>()});
                    continue;
                }
                // A plain 5 is set at once, {"ref": "Panel/Icon"} went to references above, and a
                // list such as [{"ref": "Panel/Icon"}] waits in late.
                if (holdsReference(value)) {
                    late.push_back({Handle<Component>(c), field, cd->type, key, &value});
                    continue;
                }
                if (!field->set(c, sceneValue(value)))
                    Log::warning("scene data: value of " + cd->type + "." + key + " does not fit the field");
            }
        }
        return go;
    };

    std::vector<GameObject*> created;
    for (const SceneObjectData& o : data.objects) created.push_back(build(o, parent, true));

    const std::function<GameObject*(const std::string&)> resolve = [&](const std::string& path) {
        return findScenePath(roots, path);
    };
    setSceneReferences(references, resolve);
    setLateSceneFields(late, resolve);
    // Activation comes after all wiring, so Awake and OnEnable find references set, even those to
    // other roots. A root marked inactive in the data stays so, and its components wake when it is
    // first activated.
    for (auto& [root, active] : roots) root->SetActive(active);
    return created;
}

}  // namespace engine
