// End to end: a gameplay assembly in the script domain connects, sends and
// receives through the shell, against the dev game server.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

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
        frames(5);                            // whatever the start-up pipeline does first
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
    // Held in an optional so that the test can stop the server halfway and watch the client
    // notice.
    std::optional<DevGameServer> server(std::in_place, std::vector<std::string>{});
    call("Connect", {Value(std::string("127.0.0.1")), Value(server->port()), Value(false)});
    // Message n carries n, 100 * n and n / 2 with sequence number n: the third is 3/300/1.5 seq 3.
    // The fourth has no content but still takes its number.
    const std::string expected =
        "connect|overflow|1:snow 1/100/0.5 seq 1|2:snow 2/200/1 seq 2|3:snow 3/300/1.5 seq 3|4:empty seq 4";
    // The whole history is compared, so an extra, missing or misplaced event keeps this from
    // becoming true and the wait runs out.
    EXPECT_TRUE(runUntil([&] { return seen() == expected; })) << seen();
    EXPECT_EQ(script::toText(call("FirstText")), "proto:10001 errorcode:0\r\nPacket:null\r\ndata:null");

    server.reset();  // the server goes away: the game is told the connection was closed
    EXPECT_TRUE(runUntil([&] { return seen() == expected + "|closed 10002"; })) << seen();
}

TEST_F(GameplayTest, EventsWithoutAReceiverAreDropped) {
    game_->appdomain = script::ScriptDomain::Create("empty");  // no gameplay assembly
    checkErrorLines();
    NetworkManager::AddEvent(Protocal::Connect, 0, std::nullopt, std::nullopt);
    // Frames are what deliver events, so the event needs them to be dropped.
    frames(2);
    EXPECT_TRUE(log_.lines(engine::LogLevel::Error).empty());
    // Restores the fixture's own domain as the receiver for what follows, including the close at
    // tear-down.
    game_->appdomain = domain_;
}

TEST_F(GameplayTest, AReceiverThatThrowsLosesNoEventAndKeepsTheOrder) {
    // The error lines are counted below, so those from the start-up have to go first.
    log_.clear();
    expectError("no snow for 77");
    // The event that throws is in the middle: 76 shows that delivery had begun, and 78 is the one
    // that could get lost.
    for (int proto : {76, 77, 78}) NetworkManager::AddEvent(proto, 0, std::nullopt, std::nullopt);
    frames(1);
    // The exception ends this frame's delivery; the event after it goes out
    // first next frame, ahead of anything queued later.
    EXPECT_EQ(seen(), "e76|e77");
    const auto errors = log_.lines(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("System.InvalidOperationException"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("no snow for 77"), std::string::npos) << errors[0];
    // Queued while 78 is still waiting, to show that the leftover event keeps its place in front.
    NetworkManager::AddEvent(79, 0, std::nullopt, std::nullopt);
    frames(1);
    EXPECT_EQ(seen(), "e76|e77|e78|e79");
    // Still one error: 77 was used up by the failed delivery and is not tried again.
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

    // A body larger than the sink's array at the head of a frame with no time
    // left: the sink asks again with room for it, and it goes in that frame.
    NetworkManager::AddEvent(78, 0, std::nullopt, std::nullopt);
    NetworkManager::AddEvent(80, 0, Bytes(70000, 1), std::nullopt);
    NetworkManager::AddEvent(76, 0, std::nullopt, std::nullopt);
    frames(4);
    EXPECT_EQ(seen(), expected + "|e79|e78|70000:" + std::to_string(70000L * 70001 / 2) + "|e76");
    engine::Engine::current().frameBudget().setSeconds(engine::FrameBudget::kDefaultSeconds);
}

TEST_F(GameplayTest, ASlowReceiverEndsTheFrameNearItsBudget) {
    // 50 µs an event against the 4 ms budget: a frame stops after about 70
    // (at least the 16 of its first pass), not after a whole pass of 256.
    constexpr int kEvents = 400;
    NetworkManager::AddEvent(81, -1, std::nullopt, std::nullopt);
    frames(1);  // its code compiled and the clock warm: a frame of its own
    for (int i = 0; i < kEvents; ++i) NetworkManager::AddEvent(81, i, std::nullopt, std::nullopt);
    frames(1);
    const auto delivered = [&] {
        const std::string s = seen();
        return std::count(s.begin(), s.end(), '|');  // events after the warm-up one
    };
    EXPECT_GE(delivered(), 16);
    EXPECT_LE(delivered(), 140);
    EXPECT_TRUE(runUntil([&] { return delivered() == kEvents; }));
    std::string expected = "s-1";
    for (int i = 0; i < kEvents; ++i) expected += "|s" + std::to_string(i);
    EXPECT_EQ(seen(), expected);
}

TEST_F(GameplayTest, DataOfEverySizeArrivesWholeAndStaysTheGames) {
    // Sizes around the sink's word copies, one larger than its body array
    // (64 KiB) between small ones, and a frame whose bodies fill that array
    // several times over; every array the game keeps must keep its bytes.
    std::vector<std::optional<Bytes>> datas;
    auto add = [&](size_t length, int seed) {
        Bytes data(length);
        for (size_t k = 0; k < length; ++k) data[k] = uint8_t(seed * 31 + k * 7);
        datas.push_back(data);
    };
    int seed = 0;
    for (size_t length : {0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 1000, 70000, 3, 200000, 5}) add(length, ++seed);
    datas.push_back(std::nullopt);
    for (int i = 0; i < 600; ++i) add(200 + i % 7, ++seed);
    std::string expected;
    for (const auto& data : datas) {
        std::string text = "null";
        if (data) {
            long sum = 0;
            for (size_t k = 0; k < data->size(); ++k) sum += long((*data)[k]) * long(k + 1);
            text = std::to_string(data->size()) + ":" + std::to_string(sum);
        }
        expected += (expected.empty() ? "" : "|") + text;
        NetworkManager::AddEvent(80, 0, data, std::nullopt);
    }
    EXPECT_TRUE(runUntil([&] { return seen().size() >= expected.size(); }));
    EXPECT_EQ(seen(), expected);
    EXPECT_EQ(script::toText(call("Kept")), expected);
}

TEST_F(GameplayTest, AReceiverOfAnotherShapeIsNamedOnce) {
    auto other = script::ScriptDomain::Create("wrong shape");
    other->LoadAssemblyFile(binaryDir() + "/fixtures/net/WrongShape.dll");
    game_->appdomain = other;
    log_.clear();
    NetworkManager::AddEvent(Protocal::Connect, 0, std::nullopt, std::nullopt);
    // A second event for the same receiver, so that a warning given for each event would show up
    // as two lines.
    NetworkManager::AddEvent(Protocal::Exception, 0, std::nullopt, std::nullopt);
    frames(2);
    // The method with the wrong parameter must not have run at all, not even with a converted
    // argument.
    EXPECT_EQ(script::toInt(other->Invoke("HotFix_Project._NetWork", "Calls")), 0);
    EXPECT_EQ(log_.lines(engine::LogLevel::Warning),
              std::vector<std::string>{"socket receiver HotFix_Project._NetWork.OnSocket(System.Int32) is not called: "
                                       "it must be static void OnSocket(GameWork.NetArgs)"});
    EXPECT_TRUE(log_.lines(engine::LogLevel::Error).empty());
    game_->appdomain = domain_;
}

TEST_F(GameplayTest, ManagedByteBufferWritesWhatTheShellWrites) {
    const Value managed = call("AllEncodings");
    // The script returns the bytes only if it could read back its own buffer. Any other kind of
    // value means that this step failed.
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

namespace {

std::string varint(uint64_t v) {
    std::string out;
    for (; v >= 0x80; v >>= 7) out += char(0x80 | (v & 0x7f));
    return out + char(v);
}
// A message whose field 3 holds one nested message, levels deep.
std::string nested(int levels) {
    std::string inner;
    for (int i = 0; i < levels; ++i) inner = "\x1a" + varint(inner.size()) + inner;
    return inner;
}

}  // namespace

TEST_F(GameplayTest, HostileBodiesGiveTheParsersErrorAndTheFramesGoOn) {
    auto hostile = script::ScriptDomain::Create("hostile");
    hostile->LoadAssemblyFile(binaryDir() + "/fixtures/net/HostileNet.dll");
    game_->appdomain = hostile;
    struct Body {
        int id;
        std::string bytes;
        std::string seen;
    };
    const std::vector<Body> bodies = {
        {301, std::string("\x0a\x03ice\x10\x2a", 7), "301 parsed 3/0/42/1"},
        {302, "\x0a" + varint(0x7fffffff) + "abc", "302 refused: truncated message"},
        {303, "\x0a" + varint(0xffffffffu) + "abc", "303 refused: truncated message"},
        {304, std::string("\x0a\x04\xff\xfe\xc3\x28", 6), "304 parsed 4/1/0/1"},  // invalid UTF-8: replaced
        {305, nested(100), "305 parsed 0/0/0/101"},
        {306, nested(5000), "306 refused: message nested deeper than 100 levels"},
        {307, std::string("\x0b\x00", 2), "307 refused: unsupported wire type 3"},
        {308, std::string("\x00", 1), "308 refused: invalid tag 0"},
        {309, "\x10" + std::string(11, '\xff'), "309 refused: malformed varint"},
        {310, std::string("\x1a\x02\x10\x96\x01", 5), "310 refused: truncated message"},
        {311, "", "311 parsed 0/0/0/1"},
        {501, std::string("\xff\xff\xff\x7f", 4) + "abc", "501 refused: Unable to read beyond the end of the stream."},
        {502, std::string("\xff\xff\xff\xff", 4) + "abc", "502 refused: negative string length -1"},
    };
    nlohmann::json packets = nlohmann::json::array();
    for (const Body& b : bodies) packets.push_back({{"id", b.id}, {"hex", hex(Bytes(b.bytes.begin(), b.bytes.end()))}});
    // Thrown out of the handler: the shell logs it and delivers what follows.
    packets.push_back({{"id", 399}, {"hex", hex(Bytes{0x0a, 0x7f})}});
    std::mt19937 random(5);
    constexpr int kRandom = 300;
    for (int i = 0; i < kRandom; ++i) {
        Bytes noise(random() % 48);
        for (auto& b : noise) b = uint8_t(random());
        packets.push_back({{"id", 600 + i}, {"hex", hex(noise)}});
    }
    const std::filesystem::path path = dir_ / "hostile.json";
    testsupport::writeFile(path, nlohmann::json::array({{{"send", packets}}}).dump());
    expectError("GameWork.Proto.InvalidProtocolBufferException");
    DevGameServer server({"--no-echo", "--script", path.string()});
    hostile->Invoke("HotFix_Project._NetWork", "Connect", {Value(std::string("127.0.0.1")), Value(server.port())});
    const auto count = [&] { return script::toInt(hostile->Invoke("HotFix_Project._NetWork", "Count")); };
    EXPECT_TRUE(runUntil([&] { return count() == int(bodies.size()) + kRandom; })) << count();
    const std::string seen = script::toText(hostile->Invoke("HotFix_Project._NetWork", "Seen"));
    for (const Body& b : bodies) EXPECT_NE(seen.find(b.seen + "|"), std::string::npos) << b.seen << "\n" << seen;
    EXPECT_EQ(seen.find("399 parsed"), std::string::npos);
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "GameWork.Proto.InvalidProtocolBufferException: truncated message"),
              1u);
    frames(3);
    EXPECT_TRUE(net_->IsConnect());
    net_->Close();
    runUntil([this] { return net_->SocketClient()->weak_from_this().use_count() == 1; });
    game_->appdomain = domain_;
}
