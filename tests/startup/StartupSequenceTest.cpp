/*
 * Runs the first scene with stepped frames and checks the order in which the start-up managers
 * appear, what GameManager configures, and how the run ends. Most cases switch on DebugMode, which
 * skips extraction and goes straight to the hot-fix load; that load fails here, so its errors are
 * allowed in the fixture. A case sets AppConst first, then loads the scene or asks for
 * GameManager, then advances frames of 0.1 s. Several cases share the log as their evidence, and a
 * new engine run is started where state of the old one would get in the way.
 */
#include "assets/ResourceManager.h"
#include "assets/SoundManager.h"
#include "engine/platform/Application.h"
#include "net/NetworkManager.h"
#include "util/AppConst.h"
#include "startup/AttributionSdk.h"
#include "startup/GameManager.h"
#include "startup/Main.h"
#include "startup/ResLoaderManager.h"
#include "startup/ThreadManager.h"
#include "startup/UpdatePanel.h"
#include "tests/support/ShellTest.h"

using namespace engine;
using namespace GameWork;

namespace {

class StartupSequenceTest : public testsupport::ShellTest {
protected:
    // Nothing is packaged here: the pipeline's extraction or, in development
    // mode, the hot-fix load fails once the sequence reaches it (which frame
    // that is depends on the build's speed).
    void SetUp() override {
        ShellTest::SetUp();
        // These errors are allowed, not demanded, because a short case may end before the sequence
        // reaches them.
        allowError("解包失败: cannot copy");
        allowError("StreamingAssets//HotFix_Project.dll");
        allowError("StreamingAssets//HotFix_Project.pdb");
        allowError("script domain: the assembly image is empty");
    }
    // The first scene, as the player loads it.
    void loadFirstScene() { ASSERT_TRUE(engine().loadScene("Main")); }
};

TEST_F(StartupSequenceTest, ManagersStartInTheThirdFrameAtTenthSecondSteps) {
    AppConst::DebugMode = true;
    loadFirstScene();
    frames(2);
    EXPECT_NE(ResLoaderManager::Instance(), nullptr);
    EXPECT_FALSE(log_.contains("Initialize OK!!!")) << "0.2 s is not more than 0.2 s";
    // Looked up by object name, since calling GameManager::Instance() would itself create the
    // manager and spoil the check.
    EXPECT_EQ(GameObject::Find("(Singleton)_GameWork.GameManager"), nullptr);
    frames(1);
    EXPECT_TRUE(log_.contains(LogLevel::Info, "Initialize OK!!!"));
    EXPECT_TRUE(GameManager::initialize);
}

TEST_F(StartupSequenceTest, InitFrameworkCreatesTheSixManagersUnderTheRootInOrder) {
    AppConst::DebugMode = true;
    loadFirstScene();
    frames(3);
    GameObject* root = GameObject::Find("_SingletonRoot");
    ASSERT_NE(root, nullptr);
    std::vector<std::string> names;
    // Children are listed in the order they were attached, so this list doubles as the creation
    // order.
    for (Transform* child : root->transform()->children()) names.push_back(child->gameObject()->name());
    // The update screen's first frame created the resource updater before the others.
    EXPECT_EQ(names,
              (std::vector<std::string>{"(Singleton)_GameWork.ResLoaderManager", "(Singleton)_GameWork.GameManager",
                                        "(Singleton)_GameWork.ThreadManager", "(Singleton)_GameWork.NetworkManager",
                                        "(Singleton)_GameWork.ResourceManager", "(Singleton)_GameWork.SoundManager"}));
    EXPECT_TRUE(root->survivesSceneLoad());
}

TEST_F(StartupSequenceTest, GameManagerInitConfiguresTheScreenAndFrameRate) {
    AppConst::DebugMode = true;
    GameManager::Instance();
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
    EXPECT_EQ(Application::targetFrameRate(), 60);
    EXPECT_TRUE(Input::multiTouchEnabled());

    testsupport::EngineConfig editor;
    editor.platform = RuntimePlatform::WindowsEditor;
    // The settings are applied when the manager is created, so the editor's frame rate needs a new
    // run and a new GameManager.
    startEngine(editor);
    GameManager::Instance();
    EXPECT_EQ(Application::targetFrameRate(), 2000);
}

TEST_F(StartupSequenceTest, DebugModeGoesStraightToTheHotFixLoad) {
    AppConst::DebugMode = true;
    loadFirstScene();
    frames(3);
    const auto lines = log_.lines(LogLevel::Info);
    // Gives the index of the first info line that starts with the prefix, or -1 if there is none.
    // The match is case-sensitive, which keeps "Initialize OK!!!" and "initialize" apart.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
        return -1;
    };
    // Checked before the comparison, because a missing line gives -1 and would pass as the earlier
    // one.
    ASSERT_GE(at("Initialize OK!!!"), 0);
    EXPECT_LT(at("Initialize OK!!!"), at("initialize"));
    EXPECT_EQ(UpdatePanel::Instance()->textValue->text, "80%");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "norhaven")) << "no extraction in development mode";
}

TEST_F(StartupSequenceTest, ManagerDestructionIsFinalForTheRun) {
    GameManager* gm = GameManager::Instance();
    ASSERT_NE(gm, nullptr);
    DestroyImmediate(gm->gameObject());
    EXPECT_TRUE(log_.contains("~GameManager was destroyed"));
    EXPECT_EQ(GameManager::Instance(), nullptr);
    // A component added by hand after the destruction is not registered either.
    GameObject::Create("late")->AddComponent<GameManager>();
    EXPECT_EQ(GameManager::Instance(), nullptr) << "quitting: nothing is re-created";

    startEngine({});  // a new run starts afresh
    EXPECT_NE(GameManager::Instance(), nullptr);
}

TEST_F(StartupSequenceTest, AttributionIsInitialisedOnceWithoutLoggingTheKey) {
    const std::string key = "abcdefghij0123456789AB";
    AttributionSdk::Configure(key);
    AppConst::DebugMode = true;
    loadFirstScene();
    frames(1);
    EXPECT_TRUE(AttributionSdk::IsInitialised());
    // Init already ran during the scene's first frame, so a second call is refused even with the
    // same key.
    EXPECT_FALSE(AttributionSdk::Init(key, AttributionSdk::AppId)) << "once per run";
    EXPECT_TRUE(log_.contains("attribution: initialised for com.kestrin.varo"));
    EXPECT_FALSE(log_.contains(key));
    AttributionSdk::Configure("");
}

TEST_F(StartupSequenceTest, ApplicationQuitQuitsWithoutAScriptDomain) {
    AppConst::DebugMode = true;
    GameManager::Instance()->ApplicationQuit();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(StartupSequenceTest, DoCoroutineTasksLiveWithTheManagerAcrossSceneLoads) {
    AppConst::DebugMode = true;
    loadFirstScene();
    int ticks = 0;
    // The closure is kept in a named variable because the coroutine reaches its captures through
    // it after every resume; a temporary would be gone by then.
    auto task = [&]() -> FrameTask {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    };
    GameManager::Instance()->DoCoroutine(task());
    GameManager::Instance()->LoadScene("Main");
    frames(2);
    // Two frames account for two ticks, so the first one ran when the coroutine was started. A
    // task tied to the old scene would have stopped counting at the load.
    EXPECT_EQ(ticks, 3);
    EXPECT_NE(GameObject::Find("UpdatePanel"), nullptr);
}

}  // namespace
