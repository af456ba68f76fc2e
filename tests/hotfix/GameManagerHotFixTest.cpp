#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/input/InputFeed.h"
#include "engine/platform/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "script/ScriptDomain.h"
#include "script/ScriptError.h"
#include "util/AppConst.h"
#include "engine/ui/Slider.h"
#include "startup/GameManager.h"
#include "startup/UpdatePanel.h"
#include "util/Util.h"
#include "net/NetworkManager.h"
#include "tests/net/DevGameServer.h"
#include "tests/support/ShellTest.h"

namespace {

namespace fs = std::filesystem;
using namespace GameWork;

class GameManagerHotFixTest : public testsupport::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        AppConst::DebugMode = true;
    }
    // Puts a fixture assembly (and its symbols) into the data folder.
    void install(const std::string& kind, bool symbols = true) {
        const fs::path from = fs::path(testsupport::binaryDir()) / "fixtures/hotfix" / kind;
        const fs::path to = Util::DataPath();
        fs::create_directories(to);
        fs::copy_file(from / "HotFix_Project.dll", to / "HotFix_Project.dll", fs::copy_options::overwrite_existing);
        if (symbols)
            fs::copy_file(from / "HotFix_Project.pdb", to / "HotFix_Project.pdb", fs::copy_options::overwrite_existing);
    }
    GameManager* start() {
        GameManager* gm = GameManager::Instance();
        // The resource pipeline may hold the hand-over back; the load is what is tested here.
        if (gm && !gm->appdomain) gm->OnResourceInited();
        return gm;
    }
    // Frames until the condition holds: file requests are served off the main
    // thread, so frames are paced in real time here (up to 10 s).
    bool runUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            frames(1);
            usleep(2000);
        }
        return done();
    }
    void runUntilInit(GameManager*) {
        runUntil([&] { return log_.contains("GameEnter.Init"); });
    }
    // Frames until the load failed (an error is logged), and a second more.
    void runUntilFailed() {
        runUntil([&] { return !log_.lines(engine::LogLevel::Error).empty(); });
        frames(10);
    }
    std::string counts(GameManager* gm) {
        return script::toText(gm->appdomain->Invoke("HotFix_Project.GameEnter", "Counts", {}));
    }
};

TEST_F(GameManagerHotFixTest, InitRunsOnceThenEveryFrameIsForwarded) {
    install("Entry");
    GameManager* gm = start();
    ASSERT_NE(gm->appdomain, nullptr);
    const double loadedBy = engine().time().time;
    runUntilInit(gm);
    ASSERT_TRUE(log_.contains(engine::LogLevel::Info, "GameEnter.Init 20200711"));
    for (const auto& e : log_.entries()) {
        if (e.text.starts_with("GameEnter.Init")) {
            EXPECT_EQ(e.subsystem, "gameplay") << e.text;
        }
    }
    EXPECT_GE(engine().time().time, loadedBy + 0.2 - 1e-9);
    const int64_t initFrame = engine().time().frameCount;
    frames(5);
    // Init ran in a frame's delayed calls: that frame's late call is forwarded, its Update is not.
    EXPECT_EQ(counts(gm), "inits=1 updates=5 late=6 quits=0 early=0 initFrame=" + std::to_string(initFrame) +
                              " firstUpdate=" + std::to_string(initFrame + 1) + " steps=6");
    gm->ApplicationQuit();
    EXPECT_TRUE(log_.contains("GameEnter.ApplicationQuit"));
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(GameManagerHotFixTest, RegistrationsAreMadeOnceInOrderBeforeInit) {
    install("Registrations");
    GameManager* gm = start();
    ASSERT_NE(gm->appdomain, nullptr);
    runUntil([&] { return !gm->appdomain->registrations().empty(); });
    ASSERT_FALSE(log_.contains("GameEnter.Init"));  // "Init" comes 0.2 s later
    const std::vector<std::string> rows = gm->appdomain->registrations();
    const std::vector<std::string> head = {
        "adapter GameWork.SceneComponentAdapter.Adaptor",
        "adapter GameWork.EnumeratorAdapter.Adaptor",
        "adapter GameWork.Adapt_IMessage.Adaptor",
        "function shape GameWork.Proto.IMessage()",
        "method shape System.Void(GameWork.NetArgs)",
        "redirection Newtonsoft.Json.JsonConvert.DeserializeObject<T>",
        "method shape System.Void(System.Boolean)",
        "method shape System.Void(System.Single)",
        "method shape System.Void(System.Int32)",
        "method shape System.Void(System.Object)",
        "conversion Engine.UI.UIAction from System.Void()",
        "conversion Engine.UI.UIAction`1[System.Boolean] from System.Void(System.Boolean)",
        "method shape System.Void(Engine.UI.PointerEventData)",
        "conversion Engine.UI.UIAction`1[Engine.UI.PointerEventData] from System.Void(Engine.UI.PointerEventData)",
        "conversion Engine.UI.UIAction`1[System.Single] from System.Void(System.Single)",
        "function shape System.Int32(GameWork.Proto.IMessage, GameWork.Proto.IMessage)",
        "conversion System.Comparison`1[GameWork.Proto.IMessage] from System.Int32(GameWork.Proto.IMessage, "
        "GameWork.Proto.IMessage)",
    };
    const std::vector<std::string> bound = {"System.Int32",
                                            "System.Single",
                                            "System.Int64",
                                            "System.Object",
                                            "System.String",
                                            "System.Array",
                                            "Engine.Vector2",
                                            "Engine.Vector3",
                                            "Engine.Quaternion",
                                            "Engine.GameObject",
                                            "Engine.Object",
                                            "Engine.Transform",
                                            "Engine.UI.RectTransform",
                                            "CLRBindingTestClass",
                                            "Engine.Time",
                                            "Engine.Debug",
                                            "Engine.SpriteRenderer",
                                            "Engine.UI.Image",
                                            "Engine.UI.InputField",
                                            "Engine.UI.Button",
                                            "Engine.UI.Text",
                                            "Engine.Input",
                                            "Engine.Screen",
                                            "Engine.Camera",
                                            "Engine.UI.Toggle",
                                            "Engine.UI.Slider",
                                            "Engine.UI.CanvasGroup",
                                            "Engine.UI.ScrollRect",
                                            "Engine.Animator",
                                            "Engine.Animation",
                                            "Engine.Material",
                                            "ImageText",
                                            "GameWork.ResourceManager",
                                            "GameWork.SoundManager",
                                            "System.Collections.Generic.List`1[System.Object]"};
    std::vector<std::string> expected = head;
    for (auto& b : bound) expected.push_back("bindings " + b);
    EXPECT_EQ(rows, expected);

    runUntilInit(gm);
    frames(5);
    EXPECT_EQ(gm->appdomain->registrations().size(), expected.size());  // never made again
}

TEST_F(GameManagerHotFixTest, OnlyRegisteredDelegateShapesCarryScriptMethods) {
    install("Registrations");
    GameManager* gm = start();
    runUntilInit(gm);
    auto& d = *gm->appdomain;
    // A toggle's bool callback goes through a registered shape and its conversion.
    auto toggled = std::get<script::ScriptObject>(d.Invoke("HotFix_Project.GameEnter", "Toggled", {}));
    const auto* toEngine = d.FindDelegateConversion("Engine.UI.UIAction`1[System.Boolean]");
    ASSERT_NE(toEngine, nullptr);
    auto callback = d.ToShellCallback((*toEngine)(toggled));
    callback(std::vector<script::Value>{script::Value(true)});
    EXPECT_EQ(std::get<int32_t>(d.Invoke("HotFix_Project.GameEnter", "Hits", {})), 1);

    // Two ints is no registered shape: refused with the shape named, nothing runs.
    auto pair = std::get<script::ScriptObject>(d.Invoke("HotFix_Project.GameEnter", "TwoInts", {}));
    try {
        d.ToShellCallback(pair);
        FAIL() << "a delegate of an unregistered shape was converted";
    } catch (const script::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("System.Void(System.Int32, System.Int32)"), std::string::npos) << e.what();
    }
    EXPECT_THROW((*toEngine)(pair), script::ScriptError);
    EXPECT_EQ(std::get<int32_t>(d.Invoke("HotFix_Project.GameEnter", "Hits", {})), 1);
}

TEST_F(GameManagerHotFixTest, BindingTestClassAddsThroughItsBinding) {
    install("Registrations");
    GameManager* gm = start();
    runUntilInit(gm);
    EXPECT_FLOAT_EQ(std::get<float>(gm->appdomain->Invoke("HotFix_Project.GameEnter", "BoundTest",
                                                          {script::Value(2), script::Value(0.5f)})),
                    2.5f);
    EXPECT_EQ(script::toText(gm->appdomain->Invoke("HotFix_Project.GameEnter", "Constructed", {})),
              "CLRBindingTestClass");
}

TEST_F(GameManagerHotFixTest, UnloadableAssemblyStopsBeforeTheEntry) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        const char* error;
    };
    const fs::path dll = fs::path(Util::DataPath()) / "HotFix_Project.dll";
    const std::vector<Case> cases = {
        // The data folder ends in "/", so the request holds two slashes before the name.
        {"missing", [] { fs::create_directories(Util::DataPath()); }, "StreamingAssets//HotFix_Project.dll"},
        {"damaged", [&] { testsupport::writeFile(dll, "MZ this is no assembly"); }, "not a loadable assembly image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startEngine({});
        checkErrorLines();
        AppConst::DebugMode = true;
        c.prepare();
        GameManager* gm = start();
        runUntilFailed();
        EXPECT_TRUE(expectedError(c.error));
        allowError("StreamingAssets//HotFix_Project.pdb");         // development mode asks for the symbols too
        allowError("script domain: the assembly image is empty");  // what the missing file reads as
        EXPECT_FALSE(log_.contains("GameEnter"));
        gm->ApplicationQuit();
        EXPECT_TRUE(engine().quitRequested());
        fs::remove_all(Util::DataPath());
    }
}

TEST_F(GameManagerHotFixTest, MissingEntryTypeLogsKeyNotFoundAndForwardsNothing) {
    install("NoEntry");
    GameManager* gm = start();
    runUntilFailed();
    EXPECT_TRUE(expectedError("HotFix_Project.GameEnter"));
    EXPECT_FALSE(log_.contains("SomethingElse.Init"));
    gm->ApplicationQuit();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(GameManagerHotFixTest, EntryWithoutFrameOrQuitMethodsStillRunsAndQuits) {
    install("InitOnly");
    GameManager* gm = start();
    ASSERT_TRUE(runUntil([&] { return log_.contains("InitOnly.Init"); }));
    frames(3);
    // Its Update takes a parameter: not the parameterless one, never called.
    EXPECT_EQ(script::toInt(gm->appdomain->Invoke("HotFix_Project.GameEnter", "Updates", {}), -1), 0);
    EXPECT_TRUE(log_.lines(engine::LogLevel::Error).empty());
    gm->ApplicationQuit();
    EXPECT_TRUE(engine().quitRequested());
    EXPECT_TRUE(log_.lines(engine::LogLevel::Error).empty());
}

// Gameplay code that throws never takes the frame loop down: each throw is
// logged with its type and text; a failed Init forwards nothing after it.
TEST_F(GameManagerHotFixTest, AThrowingInitForwardsNothing) {
    install("ThrowsInit");
    GameManager* gm = start();
    ASSERT_TRUE(runUntil([&] { return log_.contains(engine::LogLevel::Error, "Init went wrong"); }));
    EXPECT_TRUE(expectedError("System.InvalidOperationException: Init went wrong"));
    frames(5);
    EXPECT_EQ(script::toInt(gm->appdomain->Invoke("HotFix_Project.GameEnter", "Updates", {}), -1), 0);
    gm->ApplicationQuit();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(GameManagerHotFixTest, AThrowingUpdateOrApplicationQuitIsLoggedAndTheRunGoesOn) {
    install("Throws");
    GameManager* gm = start();
    ASSERT_TRUE(runUntil([&] { return log_.contains("Throws.Init"); }));
    frames(6);
    EXPECT_EQ(script::toText(gm->appdomain->Invoke("HotFix_Project.GameEnter", "Counts", {})), "updates=6 late=7");
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "went wrong"), 3u);
    for (int n : {2, 4, 6})
        EXPECT_TRUE(expectedError("System.ArgumentException: Update " + std::to_string(n) + " went wrong")) << n;
    gm->ApplicationQuit();
    EXPECT_TRUE(expectedError("System.InvalidOperationException: Quit went wrong"));
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(GameManagerHotFixTest, QuitBeforeAnyDomainStillQuits) {
    install("Entry");
    GameManager* gm = start();
    gm->appdomain.reset();
    gm->ApplicationQuit();
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(GameManagerHotFixTest, SymbolsAndDebuggingOnlyInDevelopmentMode) {
    // A folder in place of the symbols makes any attempt to read them fail loudly.
    auto installWithBadSymbols = [&] {
        install("Entry", false);
        fs::create_directories(fs::path(Util::DataPath()) / "HotFix_Project.pdb");
    };
    for (bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "development" : "release");
        startEngine({});
        checkErrorLines();
        AppConst::DebugMode = debug;
        GameManager* gm = nullptr;
        if (debug) {
            installWithBadSymbols();
            gm = GameManager::Instance();
        } else {
            // Outside development mode the resource pipeline runs first (and,
            // with nothing packaged, stops on a tip); the load follows it.
            gm = GameManager::Instance();
            frames(3);
            allowError("解包失败: cannot copy");
            installWithBadSymbols();
            gm->OnResourceInited();
        }
        runUntilInit(gm);
        EXPECT_TRUE(log_.contains("GameEnter.Init"));  // loading goes on either way
        EXPECT_EQ(log_.contains(engine::LogLevel::Error, "HotFix_Project.pdb"), debug);
        if (debug) expectError("HotFix_Project.pdb");
        EXPECT_EQ(gm->appdomain->debugServiceRequested(), debug);
        fs::remove_all(Util::DataPath());
    }
}

// The start-up from the first scene: in development mode the assembly comes
// from the packaged assets folder; a load that fails leaves the screen at 80 %.
TEST_F(GameManagerHotFixTest, FirstSceneReachesTheEntryOrStopsAtEightyPercent) {
    for (bool present : {true, false}) {
        SCOPED_TRACE(present ? "assembly present" : "assembly missing");
        startEngine({});
        checkErrorLines();
        AppConst::DebugMode = true;
        fs::remove_all(engine::Application::streamingAssetsPath());
        if (present) install("Entry");
        ASSERT_TRUE(engine().loadScene("Main"));
        if (present) EXPECT_TRUE(runUntil([&] { return log_.contains("GameEnter.Init"); }));
        else runUntilFailed();
        UpdatePanel* panel = UpdatePanel::Instance();
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->mSlider);
        if (!present) {
            EXPECT_FLOAT_EQ(panel->mSlider->value(), 0.8f);
        }
        EXPECT_EQ(log_.contains(engine::LogLevel::Error, "StreamingAssets//HotFix_Project.dll"), !present);
        if (!present) {
            expectError("StreamingAssets//HotFix_Project.dll");
            // What follows the missing file may come after the frames run here.
            allowError("StreamingAssets//HotFix_Project.pdb");
            allowError("script domain: the assembly image is empty");
        }
    }
}

// A loopback socket on a port of the system's choosing. Bound with address
// reuse and not listening, it keeps that port from other programs while the
// runtime's agent can still listen there (56000 itself may be in use by other
// players on this machine); connected, it is another program's outgoing
// connection holding the port.
struct DebugPortSocket {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    int listener = -1, peer = -1;
    explicit DebugPortSocket(bool connected) {
        int one = 1;
        if (!connected) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in address = loopback();
        bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        port = portOf(fd);
        if (!connected) return;
        listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener, 1);
        address.sin_port = htons(static_cast<uint16_t>(portOf(listener)));
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            peer = accept(listener, nullptr, nullptr);
    }
    ~DebugPortSocket() {
        for (int s : {fd, listener, peer})
            if (s >= 0) close(s);
    }
    static sockaddr_in loopback() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    static int portOf(int s) {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
};

// Runs in processes of their own (see tests/hotfix/CMakeLists.txt): with the
// port free, and with the port held by another program's connection.
TEST_F(GameManagerHotFixTest, HotFixDebuggerListensOnLoopbackOnly) {
    const char* mode = getenv("NH_DEBUGGER_TEST");
    if (!mode) GTEST_SKIP() << "runs as the hotfix_debugger tests";
    EXPECT_EQ(AppConst::DebuggerPort, 56000);
    const bool held = std::string(mode) == "held";
    DebugPortSocket port(held);
    ASSERT_GT(port.port, 0);
    if (held) ASSERT_GE(port.peer, 0);
    AppConst::DebuggerPort = port.port;
    const std::string where = "127.0.0.1:" + std::to_string(port.port);
    install("Entry");
    GameManager* gm = start();
    runUntilInit(gm);
    EXPECT_TRUE(log_.contains("GameEnter.Init"));
    EXPECT_EQ(script::ScriptDomain::debugServiceListening(), !held);
    EXPECT_EQ(script::ScriptDomain::debugServicePort(), held ? 0 : port.port);
    EXPECT_EQ(
        log_.contains(engine::LogLevel::Warning, "script runtime: " + where + " is in use; this run has no debugger"),
        held);
    // /proc/net/tcp: the local address in hexadecimal (127.0.0.1 is 0100007F),
    // state 0A for listening; nothing may listen on 0.0.0.0 (00000000).
    char hexPort[8];
    snprintf(hexPort, sizeof hexPort, ":%04X", port.port);
    bool loopback = false, any = false;
    for (int tries = 0; tries < (held ? 10 : 250) && !loopback; ++tries) {
        std::ifstream tcp("/proc/net/tcp");
        std::string line;
        while (std::getline(tcp, line)) {
            if (line.find(" 0A ") == std::string::npos) continue;
            loopback |= line.find(std::string("0100007F") + hexPort) != std::string::npos;
            any |= line.find(std::string("00000000") + hexPort) != std::string::npos;
        }
        frames(1);
        usleep(20000);
    }
    EXPECT_EQ(loopback, !held);
    EXPECT_FALSE(any);
}

// One gameplay assembly, loaded the way the player loads it, using vectors,
// JSON, message sorting, a button listener and the socket client against the
// dev game server, which echoes what it is sent.
TEST_F(GameManagerHotFixTest, AGameplayAssemblyUsesTheManagedApiInOneRun) {
    testsupport::DevGameServer server({});
    AppConst::SocketAddress = "127.0.0.1";
    AppConst::SocketPort = server.port();
    // The server stopping or our close at the end ends the connection.
    allowError("Connection was closed by the server");
    allowError("包尺寸有问题");
    allowError("StreamingAssets//HotFix_Project.pdb");  // development mode asks for the symbols too
    engine().screen().width = 720;
    engine().screen().height = 1280;
    auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
    engine::GameObject* ok = engine::GameObject::Create("Ok");
    ok->transform()->SetParent(canvas->transform(), false);
    engine::rectTransformOf(ok)->setSizeDelta({200, 100});  // centred at (360, 640)
    ok->AddComponent<engine::UIImage>();
    ok->AddComponent<engine::Button>();

    install("Gameplay", false);
    GameManager* gm = start();
    runUntilInit(gm);
    auto events = [&] { return script::toText(gm->appdomain->Invoke("HotFix_Project.GameEnter", "Events", {})); };
    const std::string head = "cam (4.0, 3.0, 0.0) (0.0, 1.0, 0.0)|plan wood,salt,coal heat 0.75|connected True";
    ASSERT_TRUE(runUntil([&] { return events() == head; })) << events();

    const int64_t f = engine().time().frameCount + 2;
    std::string error;
    auto feed = engine::InputFeed::parse(
        std::to_string(f) + " touch 0 began 360 640\n" + std::to_string(f + 1) + " touch 0 ended 360 640\n", "feed",
        error);
    ASSERT_TRUE(feed) << error;
    engine().setInputFeed(std::move(feed));
    EXPECT_TRUE(runUntil([&] { return events() == head + "|ok|echo 21 wood 1|echo 22 salt 2|echo 23 coal 3"; }))
        << events();
    NetworkManager::Instance()->Close();
    frames(3);
}

}  // namespace
