// End to end: a gameplay assembly in the script domain connects, sends and
// receives through the shell, against the dev game server.
#include <optional>

#include <gtest/gtest.h>

#include "net/ByteBuffer.h"
#include "net/Protocal.h"
#include "script/ScriptDomain.h"
#include "startup/GameManager.h"
#include "tests/net/DevGameServer.h"
#include "tests/net/NetTestSupport.h"

using namespace GameWork;
using namespace testsupport;
using script::Value;

namespace {

class GameplayTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        net_ = NetworkManager::Instance();
        game_ = GameManager::Instance();
        frames(5);  // whatever the start-up pipeline does first
        allowError("解包失败: cannot copy");  // there is nothing packaged to extract
        // The server stopping ends the connection (the game sees 10002).
        allowError("包尺寸有问题：bytesRead < 1");
        allowError("Connection was closed by the server:>bytesRead < 1");
        // Our own close at tear-down is still logged as a server close (a known fault).
        allowError("Connection was closed by the server:>Operation aborted.");
        domain_ = script::ScriptDomain::Create("net");
        domain_->LoadAssemblyFile(binaryDir() + "/fixtures/net/NetGame.dll");
        game_->appdomain = domain_;
    }
    void TearDown() override {
        net_->Close();
        runUntil([this] { return net_->SocketClient()->weak_from_this().use_count() == 1; });
        game_->appdomain.reset();
        domain_.reset();
        ShellTest::TearDown();
    }
    Value call(const char* method, std::initializer_list<Value> args = {}) {
        return domain_->Invoke("HotFix_Project._NetWork", method, args);
    }
    std::string seen() { return script::toText(call("Seen")); }

    NetworkManager* net_ = nullptr;
    GameManager* game_ = nullptr;
    std::shared_ptr<script::ScriptDomain> domain_;
};

}  // namespace

TEST_F(GameplayTest, ConnectsSendsAndReceivesInOrder) {
    std::optional<DevGameServer> server(std::in_place, std::vector<std::string>{});
    call("Connect", {Value(std::string("127.0.0.1")), Value(server->port()), Value(false)});
    const std::string expected =
        "connect|overflow|1:snow 1/100/0.5 seq 1|2:snow 2/200/1 seq 2|3:snow 3/300/1.5 seq 3|4:empty seq 4";
    EXPECT_TRUE(runUntil([&] { return seen() == expected; })) << seen();
    EXPECT_EQ(script::toText(call("FirstText")), "proto:10001 errorcode:0\r\nPacket:null\r\ndata:null");

    server.reset();  // the server goes away: the game is told the connection was closed
    EXPECT_TRUE(runUntil([&] { return seen() == expected + "|closed 10002"; })) << seen();
}

TEST_F(GameplayTest, EventsWithoutAReceiverAreDropped) {
    game_->appdomain = script::ScriptDomain::Create("empty");  // no gameplay assembly
    checkErrorLines();
    NetworkManager::AddEvent(Protocal::Connect, 0, std::nullopt, std::nullopt);
    frames(2);
    EXPECT_TRUE(log_.lines(engine::LogLevel::Error).empty());
    game_->appdomain = domain_;
}

TEST_F(GameplayTest, AReceiverThatThrowsLosesNoEventAndKeepsTheOrder) {
    log_.clear();
    expectError("no snow for 77");
    for (int proto : {76, 77, 78}) NetworkManager::AddEvent(proto, 0, std::nullopt, std::nullopt);
    frames(1);
    // The exception ends this frame's delivery; the event after it goes out
    // first next frame, ahead of anything queued later.
    EXPECT_EQ(seen(), "e76|e77");
    const auto errors = log_.lines(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("System.InvalidOperationException"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no snow for 77"), std::string::npos) << errors[0];
    NetworkManager::AddEvent(79, 0, std::nullopt, std::nullopt);
    frames(1);
    EXPECT_EQ(seen(), "e76|e77|e78|e79");
    EXPECT_EQ(log_.lines(engine::LogLevel::Error).size(), 1u);
}

TEST_F(GameplayTest, AFrameDeliversWithinItsBudgetAndLeavesTheRestInOrder) {
    log_.clear();
    // No time at all: each frame still delivers its first few events.
    engine::Engine::current().frameBudget().setSeconds(0);
    for (int i = 0; i < 40; ++i) NetworkManager::AddEvent(i % 2 ? 76 : 78, 0, std::nullopt, std::nullopt);
    frames(1);
    const std::string first = seen();
    EXPECT_FALSE(first.empty());
    EXPECT_LT(first.size(), std::string("e78|e76").size() * 20);
    NetworkManager::AddEvent(79, 0, std::nullopt, std::nullopt);
    frames(4);
    std::string expected;
    for (int i = 0; i < 40; ++i) expected += std::string(i ? "|" : "") + (i % 2 ? "e76" : "e78");
    EXPECT_EQ(seen(), expected + "|e79");
    engine::Engine::current().frameBudget().setSeconds(engine::FrameBudget::kDefaultSeconds);
}

TEST_F(GameplayTest, AReceiverOfAnotherShapeIsNamedOnce) {
    auto other = script::ScriptDomain::Create("wrong shape");
    other->LoadAssemblyFile(binaryDir() + "/fixtures/net/WrongShape.dll");
    game_->appdomain = other;
    log_.clear();
    NetworkManager::AddEvent(Protocal::Connect, 0, std::nullopt, std::nullopt);
    NetworkManager::AddEvent(Protocal::Exception, 0, std::nullopt, std::nullopt);
    frames(2);
    EXPECT_EQ(script::toInt(other->Invoke("HotFix_Project._NetWork", "Calls")), 0);
    EXPECT_EQ(log_.lines(engine::LogLevel::Warning),
              std::vector<std::string>{"socket receiver HotFix_Project._NetWork.OnSocket(System.Int32) is not called: "
                                       "it must be static void OnSocket(GameWork.NetArgs)"});
    EXPECT_TRUE(log_.lines(engine::LogLevel::Error).empty());
    game_->appdomain = domain_;
}

TEST_F(GameplayTest, ManagedByteBufferWritesWhatTheShellWrites) {
    const Value managed = call("AllEncodings");
    ASSERT_TRUE(std::holds_alternative<script::Bytes>(managed)) << "the managed round trip failed";
    EXPECT_EQ(std::get<script::Bytes>(managed), testsupport::allEncodings());
}

TEST_F(GameplayTest, SoakEveryPushedPacketArrivesOnceInOrder) {
    constexpr int kPackets = 1'000'000;
    DevGameServer server({"--no-echo", "--push", std::to_string(kPackets), "--body", "16"});
    // A budget far below a frame's delivery, so the flood is spread over many
    // frames, each ending where its budget did.
    engine::Engine::current().frameBudget().setSeconds(0.0005);
    call("Connect", {Value(std::string("127.0.0.1")), Value(server.port()), Value(true)});
    const auto started = std::chrono::steady_clock::now();
    const long firstFrame = engine::Engine::current().time().frameCount;
    EXPECT_TRUE(runUntil([&] { return script::toInt(call("Pushed")) >= kPackets; }, 90));
    EXPECT_GT(engine::Engine::current().time().frameCount - firstFrame, 20);
    engine::Engine::current().frameBudget().setSeconds(engine::FrameBudget::kDefaultSeconds);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    runUntil([] { return false; }, 0.1);  // nothing more may come
    EXPECT_EQ(script::toInt(call("Pushed")), kPackets);
    EXPECT_EQ(script::toInt(call("OutOfOrder")), 0);
    EXPECT_EQ(seen(), "connect");
    std::printf("soak: %d packets in %.2f s\n", kPackets, seconds);
}
