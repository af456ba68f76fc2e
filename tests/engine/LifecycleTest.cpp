/*
 * Records the lifecycle calls of behaviours in one list and compares their exact order with what
 * the engine promises. Creation calls run at once inside AddComponent or SetActive, Start waits
 * for the next frame, and Destroy waits for the end of a frame. The later tests cover time scaling
 * and the lookup of objects. One frame is 0.1 s, on which the expected times and the delayed
 * destroy rest.
 */
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Shared by all recorders, so it keeps the order across objects and can still be read after the
// engine is gone.
std::vector<std::string> calls;

// Records every lifecycle call it receives, tagged with its name.
class Recorder : public Behaviour {
public:
    void Awake() override { calls.push_back(name() + ".Awake"); }
    void OnEnable() override { calls.push_back(name() + ".OnEnable"); }
    void Start() override { calls.push_back(name() + ".Start"); }
    void Update() override { calls.push_back(name() + ".Update"); }
    void LateUpdate() override { calls.push_back(name() + ".LateUpdate"); }
    void OnDisable() override { calls.push_back(name() + ".OnDisable"); }
    void OnDestroy() override { calls.push_back(name() + ".OnDestroy"); }
};

// Adds a sibling component from its first Update.
class Spawner : public Behaviour {
public:
    // Adds a component while the engine is in the middle of its update pass. The flag limits this
    // to one, since Update runs every frame.
    void Update() override {
        if (!spawned) {
            spawned = true;
            gameObject()->AddComponent<Recorder>();
        }
    }
    bool spawned = false;
};

class LifecycleTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The list outlives each test, so entries left by the one before must be dropped.
        calls.clear();
    }
};

TEST_F(LifecycleTest, CreationRunsInsideAddComponentThenStartBeforeTheFirstFrame) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    frames(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate",
                                               "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectsDeferCreationUntilActivated) {
    GameObject* go = GameObject::Create("a");
    // Must come before AddComponent, which would otherwise run Awake and OnEnable at once.
    go->SetActive(false);
    go->AddComponent<Recorder>();
    frames(1);
    EXPECT_TRUE(calls.empty());
    go->SetActive(true);
    // The calls held back run inside SetActive, with no frame in between.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    go->SetActive(false);
    EXPECT_EQ(calls.back(), "a.OnDisable");
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoFrameCalls) {
    GameObject* go = GameObject::Create("a");
    auto* r = go->AddComponent<Recorder>();
    r->setEnabled(false);
    frames(1);
    // Start is missing as well: a behaviour disabled before its first frame does not get it.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.OnDisable"}));
}

TEST_F(LifecycleTest, DestroyTakesEffectAtTheEndOfTheFrame) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Recorder>();
    // The handle turns empty once the object is destroyed, so it can be tested afterwards, when
    // the raw pointer must not be followed.
    Handle<GameObject> handle(go);
    frames(1);
    calls.clear();

    // Only marks the object, which still gets the Update and LateUpdate of the coming frame before
    // OnDisable and OnDestroy.
    Destroy(go);
    EXPECT_TRUE(handle) << "still alive until the frame ends";
    EXPECT_TRUE(calls.empty());
    frames(1);
    EXPECT_FALSE(handle);
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(GameObject::Find("a"), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateIsAtOnceAndSafeTwice) {
    GameObject* parent = GameObject::Create("p");
    GameObject* child = GameObject::Create("c");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<Recorder>();
    Handle<GameObject> childHandle(child);
    // Drops the creation calls, so that only those of the destruction are compared.
    calls.clear();
    DestroyImmediate(parent);
    EXPECT_FALSE(childHandle) << "children go with their parent";
    EXPECT_EQ(calls, (std::vector<std::string>{"c.OnDisable", "c.OnDestroy"}));
    // The raw pointer now names a destroyed object; both calls and the frame after them have to
    // get through with it.
    DestroyImmediate(parent);
    Destroy(parent);
    frames(1);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsForItsTime) {
    GameObject* go = GameObject::Create("a");
    Handle<GameObject> handle(go);
    // With steps of 0.1 s, two frames reach 0.2 s and the third passes 0.25 s, so the object goes
    // in the third.
    Destroy(go, 0.25f);
    frames(2);
    EXPECT_TRUE(handle);
    frames(1);
    EXPECT_FALSE(handle);
}

TEST_F(LifecycleTest, ComponentAddedDuringUpdateStartsNextFrame) {
    GameObject* go = GameObject::Create("a");
    go->AddComponent<Spawner>();
    frames(1);
    // Awake and OnEnable ran inside the spawner's Update, but the new component gets neither
    // Update nor LateUpdate in that same frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(LifecycleTest, EngineTeardownDestroysEverything) {
    GameObject::Create("a")->AddComponent<Recorder>();
    calls.clear();
    // Ends the engine within the test, so that the calls of its teardown can be checked.
    engine_.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, TimeAdvancesByFixedSteps) {
    frames(3);
    EXPECT_EQ(Time::frameCount(), 3);
    EXPECT_FLOAT_EQ(Time::time(), 0.3f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    // The fourth frame adds 0.1 * 0.5 = 0.05 s of scaled time, which gives 0.35 s against 0.4 s
    // unscaled.
    Time::setTimeScale(0.5f);
    frames(1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.4f);

    Time::setTimeScale(0);  // scaled time stops, unscaled time and frames go on
    // Unscaled time grows by two steps to 0.6 s, while scaled time stays at 0.35 s.
    frames(2);
    EXPECT_EQ(Time::deltaTime(), 0.0f);
    EXPECT_FLOAT_EQ(Time::time(), 0.35f);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.6f);
    EXPECT_EQ(Time::frameCount(), 6);

    // A negative scale is not stored: it becomes 0 and leaves a warning.
    Time::setTimeScale(-1);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "Time.timeScale is out of range"));
}

TEST_F(LifecycleTest, FindsObjectsByNamePathAndTagAndComponentsByType) {
    GameObject* root = GameObject::Create("Root");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(root->transform());
    child->setTag("Player");
    child->AddComponent<Recorder>();
    GameObject* hidden = GameObject::Create("Hidden");
    // Inactive from the start, so the recorder added next counts only in the search that includes
    // inactive objects.
    hidden->SetActive(false);
    hidden->AddComponent<Recorder>();

    EXPECT_EQ(GameObject::Find("Child"), child);
    EXPECT_EQ(GameObject::Find("Root/Child"), child);
    EXPECT_EQ(GameObject::Find("/Root/Child"), child);
    EXPECT_EQ(GameObject::Find("/Child"), nullptr) << "an absolute path starts at a root";
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr) << "only active objects are found";
    EXPECT_EQ(root->transform()->Find("Child"), child->transform());
    EXPECT_EQ(GameObject::FindWithTag("Player"), child);
    // Finds the child's recorder only; passing true adds the one on the hidden object.
    EXPECT_EQ(engine().findObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(engine().findObjectsOfType<Recorder>(true).size(), 2u);
}

}  // namespace
