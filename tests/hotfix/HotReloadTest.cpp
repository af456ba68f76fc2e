// Reloading the gameplay assembly in development mode: the watched folder,
// the release of every native holder, a build that does not load, and the
// player runs that never reload.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIImage.h"
#include "hotfix/SceneComponentAdapter.h"
#include "net/NetworkManager.h"
#include "script/ScriptDomain.h"
#include "util/AppConst.h"
#include "startup/GameManager.h"
#include "util/Util.h"
#include "tests/net/DevGameServer.h"
#include "tests/support/ShellTest.h"

namespace {

namespace fs = std::filesystem;
using namespace GameWork;

constexpr const char* kEntry = "HotFix_Project.GameEnter";

long residentKb() {
    std::ifstream in("/proc/self/statm");
    long pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class HotReloadTest : public testsupport::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AppConst::DebugMode = true;
        GameManager::reloadAssembly = true;
        allowError("HotFix_Project.pdb");                   // the builds come without portable symbols
        allowError("Connection was closed by the server");  // the server stopping at the end
        allowError("包尺寸有问题");
        allowError("Host not found");  // no game server where the socket is not what is tested
        auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
        engine::GameObject* ok = engine::GameObject::Create("Ok");
        ok->transform()->SetParent(canvas->transform(), false);
        ok->AddComponent<engine::UIImage>();
        button_ = ok->AddComponent<engine::Button>();
        holder_ = engine::GameObject::Create("Holder");
    }
    void TearDown() override {
        if (NetworkManager::Instance()) NetworkManager::Instance()->Close();
        frames(2);
        GameManager::reloadAssembly = false;
        ShellTest::TearDown();
    }
    static fs::path build(const std::string& kind) {
        return fs::path(testsupport::binaryDir()) / "fixtures/hotfix" / kind / "HotFix_Project.dll";
    }
    // Writes a build into the data folder the way a compiler does: in place, then closed.
    static void write(const fs::path& from) {
        fs::create_directories(Util::DataPath());
        std::ifstream in(from, std::ios::binary);
        std::ofstream out(fs::path(Util::DataPath()) / "HotFix_Project.dll", std::ios::binary | std::ios::trunc);
        out << in.rdbuf();
    }
    GameManager* start(const std::string& kind) {
        write(build(kind));
        GameManager* gm = GameManager::Instance();
        if (gm && !gm->appdomain) gm->OnResourceInited();
        return gm;
    }
    std::string counts(GameManager* gm) { return script::toText(gm->appdomain->Invoke(kEntry, "Counts", {})); }
    size_t inits() { return log_.count(engine::LogLevel::Info, "Reload.Init"); }
    int scriptComponents() {
        int n = 0;
        for (engine::Component* c : holder_->components())
            if (dynamic_cast<SceneComponentAdapter::Adaptor*>(c) && !c->isDestroyed()) ++n;
        return n;
    }

    engine::Button* button_ = nullptr;
    engine::GameObject* holder_ = nullptr;
};

// Fifty reloads in one run, alternating two builds, with a listener, a
// routine, a script component and a connected socket: after each, the old
// code is unloaded, each holder is there once and reaches the new code, and
// memory stays within a bound.
TEST_F(HotReloadTest, FiftyReloadsReleaseEveryHolderAndReachTheNewCode) {
    testsupport::DevGameServer server({});
    AppConst::SocketAddress = "127.0.0.1";
    AppConst::SocketPort = server.port();
    GameManager* gm = start("ReloadA");
    ASSERT_TRUE(runUntil([&] { return inits() == 1; }));
    EXPECT_NE(gm->reloadFolder(), "");
    ASSERT_TRUE(runUntil([&] { return counts(gm).find("echoes=1") != std::string::npos; })) << counts(gm);
    const size_t holders = gm->appdomain->holderCount();  // listener, routine, component, receiver
    EXPECT_EQ(holders, 4u);
    long residentAfterTen = 0;
    for (int i = 1; i <= 50; ++i) {
        SCOPED_TRACE("reload " + std::to_string(i));
        const std::string next = i % 2 ? "B" : "A";
        std::weak_ptr<script::DomainState> old = gm->appdomain->stateRef();
        write(build("Reload" + next));
        ASSERT_TRUE(runUntil([&] { return inits() == static_cast<size_t>(i) + 1; }));
        frames(2);
        EXPECT_TRUE(old.expired());
        EXPECT_EQ(button_->onClick.listenerCount(), 1u);
        EXPECT_EQ(scriptComponents(), 1);
        button_->onClick.Invoke();
        ASSERT_TRUE(runUntil([&] { return counts(gm).find("echoes=1") != std::string::npos; })) << counts(gm);
        EXPECT_EQ(gm->appdomain->holderCount(), holders);
        const std::string c = counts(gm);
        EXPECT_EQ(c.substr(0, 11), next + " clicks=1 ") << c;
        EXPECT_EQ(c.find("steps=0"), std::string::npos) << c;
        EXPECT_EQ(c.find("ticks=0"), std::string::npos) << c;
        EXPECT_NE(c.find("quits=0"), std::string::npos) << c;
        if (i == 10) residentAfterTen = residentKb();
    }
    EXPECT_EQ(log_.count(engine::LogLevel::Info, "Reload.ApplicationQuit"), 50u);
    EXPECT_TRUE(NetworkManager::Instance()->SocketClient()->Connected());
    // Forty more reloads after the first ten: the runtime keeps a little of
    // each unloaded domain, far below a domain's own size. AddressSanitizer
    // holds freed memory back in its quarantine, so there the bound says nothing.
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_LT(residentKb() - residentAfterTen, 48 * 1024);
#endif
}

// A build that does not load leaves the running code in place with one
// error line; the next good build reloads.
TEST_F(HotReloadTest, ABuildThatDoesNotLoadKeepsTheRunningCode) {
    GameManager* gm = start("ReloadA");
    ASSERT_TRUE(runUntil([&] { return inits() == 1; }));
    {
        std::ofstream out(fs::path(Util::DataPath()) / "HotFix_Project.dll", std::ios::binary | std::ios::trunc);
        out << "MZ not an assembly";
    }
    ASSERT_TRUE(runUntil([&] { return log_.contains(engine::LogLevel::Error, "hot reload:"); }));
    EXPECT_TRUE(expectedError("hot reload: the new HotFix_Project.dll did not load, the running code stays: "));
    frames(3);
    button_->onClick.Invoke();
    EXPECT_EQ(counts(gm).substr(0, 10), "A clicks=1");
    EXPECT_EQ(inits(), 1u);

    write(build("ReloadB"));
    ASSERT_TRUE(runUntil([&] { return inits() == 2; }));
    EXPECT_EQ(counts(gm).substr(0, 1), "B");
    EXPECT_TRUE(log_.contains("ms from the file's close to Init"));
}

// A build that arrives while the first Init still waits out the start-up
// delay is the one that starts: its Init runs once, and the delayed call
// does not run it again.
TEST_F(HotReloadTest, ABuildInTheStartUpDelayIsInitialisedOnce) {
    GameManager* gm = start("ReloadA");
    ASSERT_TRUE(runUntil([&] { return log_.contains("hot reload: watching"); }));  // loaded in the same frame
    EXPECT_EQ(inits(), 0u);
    std::ifstream in(build("ReloadB"), std::ios::binary);
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(in), {}};
    ASSERT_TRUE(gm->ReloadHotFix(image, nullptr));
    EXPECT_EQ(inits(), 1u);
    frames(5);  // past the delay
    EXPECT_EQ(inits(), 1u);
    EXPECT_EQ(counts(gm).substr(0, 1), "B");
}

// Without both development mode and --reload, a new build changes nothing.
struct PlayerRun {
    bool debugMode;
    bool reload;
};
class HotReloadOffTest : public HotReloadTest, public ::testing::WithParamInterface<PlayerRun> {};

TEST_P(HotReloadOffTest, ANewBuildIsNotLoaded) {
    AppConst::DebugMode = GetParam().debugMode;
    GameManager::reloadAssembly = GetParam().reload;
    GameManager* gm = nullptr;
    if (AppConst::DebugMode) {
        gm = start("ReloadA");
    } else {
        gm = GameManager::Instance();
        // Outside development mode the resource pipeline runs first and,
        // with nothing packaged, tries a load of nothing; the real load follows.
        frames(3);
        allowError("解包失败: cannot copy");
        allowError("HotFix_Project.dll");
        allowError("the assembly image is empty");
        write(build("ReloadA"));
        gm->OnResourceInited();
    }
    ASSERT_TRUE(runUntil([&] { return inits() == 1; }));
    EXPECT_EQ(gm->reloadFolder(), "");
    write(build("ReloadB"));
    for (int i = 0; i < 20; ++i) {
        frames(1);
        usleep(10000);
    }
    EXPECT_EQ(inits(), 1u);
    EXPECT_EQ(counts(gm).substr(0, 1), "A");
}

INSTANTIATE_TEST_SUITE_P(PlayerRuns, HotReloadOffTest,
                         ::testing::Values(PlayerRun{false, true}, PlayerRun{true, false}, PlayerRun{false, false}));

}  // namespace
