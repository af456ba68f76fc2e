// The network manager: packet assembly, delivery on the main thread, and the
// connect/reconnect sequence against the dev game server.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "net/Protocal.h"
#include "tests/net/DevGameServer.h"
#include "tests/net/NetTestSupport.h"

using namespace GameWork;
using namespace testsupport;

namespace {

class NetworkManagerTest : public NetworkTest {
protected:
    // Bytes the server has received so far.
    Bytes recorded() const {
        auto s = readFile(dir_ / "received.bin");
        return Bytes(s.begin(), s.end());
    }
    bool waitForRecorded(size_t n) {
        return runUntil([&] { return recorded().size() >= n; });
    }
    std::string recordFile() const { return (dir_ / "received.bin").string(); }
};

Bytes header(uint16_t total, int32_t seq, uint16_t id) {
    return {8, 1, uint8_t(total), uint8_t(total >> 8), uint8_t(seq), uint8_t(seq >> 8), uint8_t(seq >> 16),
            uint8_t(seq >> 24), uint8_t(id), uint8_t(id >> 8)};
}

}  // namespace

TEST_F(NetworkManagerTest, SendsPacketsInTheWireLayout) {
    DevGameServer server({"--no-echo", "--record", recordFile()});
    EXPECT_FALSE(net_->IsConnect());
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_TRUE(net_->IsConnect());

    net_->SendMessage(5, std::nullopt);
    net_->SendMessage(6, Bytes{'a', 'b', 'c'});
    net_->SendMessage(7, Bytes(65523, 0x11));
    const int32_t seqBefore = net_->SocketClient()->seq;
    EXPECT_THROW(net_->SendMessage(8, Bytes(65524, 0x22)), std::overflow_error);
    EXPECT_EQ(net_->SocketClient()->seq, seqBefore) << "a refused packet does not count";
    net_->SendMessage(9, Bytes{});

    Bytes expected = header(10, 1, 5);
    for (Bytes part : {header(15, 2, 6), Bytes{3, 0, 'a', 'b', 'c'}, header(65535, 3, 7), Bytes{0xF3, 0xFF},
                       Bytes(65523, 0x11), header(12, 4, 9), Bytes{0, 0}})
        expected.insert(expected.end(), part.begin(), part.end());
    ASSERT_TRUE(waitForRecorded(expected.size()));
    idle(0.05);
    EXPECT_EQ(recorded(), expected) << "nothing of the refused packet went out";
}

TEST_F(NetworkManagerTest, SendWhileNotConnectedIsDroppedButCounted) {
    net_->SendMessage(5, std::nullopt);
    EXPECT_TRUE(expectedError("OnWriteMessage----client.connected----->>false"));
    EXPECT_EQ(net_->SocketClient()->seq, 2);
}

TEST_F(NetworkManagerTest, ReconnectReportsTheOldEndThenTheNewConnection) {
    DevGameServer server({"--record", recordFile()});
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(1));
    net_->SendMessage(1, std::nullopt);
    net_->SendMessage(1, std::nullopt);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(net_->SocketClient()->seq, 3);

    const double reconnectAt = engine().time().time;
    net_->SendConnect();
    ASSERT_TRUE(waitForEvents(5));
    EXPECT_EQ(protos(), (std::vector<int>{Protocal::Connect, 1, 1, Protocal::Exception, Protocal::Connect}));
    EXPECT_GE(events_[4].time - reconnectAt, 0.1 - 1e-9) << "the new connection waits 0.1 s";
    EXPECT_EQ(net_->SocketClient()->seq, 1) << "a new connection starts counting again";

    // The new connection works: the echo comes back with the restarted sequence number.
    net_->SendMessage(2, Bytes{'z'});
    ASSERT_TRUE(waitForEvents(6));
    EXPECT_EQ(events_[5].args.proto, 2);
    EXPECT_EQ(text(events_[5].args), "z");
    EXPECT_EQ(events_[5].args.ket->seq, 1);
}

TEST_F(NetworkManagerTest, DeliversEverythingQueuedInOneFrameInOrder) {
    // Events queued while delivering go out in the same frame.
    NetworkManager::SetDeliveryHook([this](const NetArgs& a) {
        events_.push_back({a, engine().time().time});
        if (a.proto == 1) NetworkManager::AddEvent(3, 0, std::nullopt, std::nullopt);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 250; ++i) NetworkManager::AddEvent(1000 + t, i, std::nullopt, std::nullopt);
        });
    for (auto& t : threads) t.join();
    NetworkManager::AddEvent(1, 0, std::nullopt, std::nullopt);
    NetworkManager::AddEvent(2, 0, std::nullopt, std::nullopt);
    frames(1);
    ASSERT_EQ(events_.size(), 1003u);
    int next[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 1000; ++i) {
        const int t = events_[i].args.proto - 1000;
        ASSERT_TRUE(t >= 0 && t < 4);
        EXPECT_EQ(events_[i].args.errocode, next[t]++) << "each thread's events keep their order";
    }
    EXPECT_EQ(protos().back(), 3);
    EXPECT_EQ(events_[1001].args.proto, 2);
}

TEST_F(NetworkManagerTest, ThreeMessagesInOneReadAreThreeCallsInTheNextFrame) {
    const auto path = dir_ / "script.json";
    nlohmann::json send = nlohmann::json::array();
    for (int id : {11, 12, 13}) send.push_back({{"id", id}, {"text", std::to_string(id)}});
    writeFile(path, nlohmann::json::array({{{"send", send}}}).dump());
    DevGameServer server({"--script", path.string()});
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(protos(), (std::vector<int>{Protocal::Connect, 11, 12, 13}));
    EXPECT_EQ(events_[1].time, events_[3].time) << "one frame";
}

TEST_F(NetworkManagerTest, DestructionClosesTheConnection) {
    DevGameServer server({});
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(1));
    engine::Engine::current().destroyImmediate(net_);
    net_ = nullptr;
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "~NetworkManager was destroy"));
    // The outstanding read ends; its event is not delivered any more.
    EXPECT_TRUE(runUntil([&] { return log_.contains(engine::LogLevel::Error, "Distype:>102"); }));
    idle(0.05);
    EXPECT_EQ(protos(), std::vector<int>{Protocal::Connect});
}
