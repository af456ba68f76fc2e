// The network manager: packet assembly, delivery on the main thread, and the
// connect/reconnect sequence against the dev game server.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "net/Protocal.h"
#include "tests/net/DevGameServer.h"
#include "tests/net/NetTestSupport.h"

using namespace GameWork;
using namespace testsupport;

namespace {

// Adds a view of what the server got to the shared network fixture. A DevGameServer started with
// --record and recordFile() writes its incoming bytes to received.bin, and recorded() reads them
// back, so a test can compare sent packets byte for byte. A test that starts the server without
// that option has nothing to read here.
class NetworkManagerTest : public NetworkTest {
protected:
    // Bytes the server has received so far.
    Bytes recorded() const {
        // Reads the whole file again on each call, which is what lets waitForRecorded poll a file
        // that is still growing.
        auto s = readFile(dir_ / "received.bin");
        return Bytes(s.begin(), s.end());
    }
    // Waits for at least n bytes, so it also succeeds when too many have arrived. A caller that
    // must rule out surplus bytes compares recorded() as a whole afterwards.
    bool waitForRecorded(size_t n) {
        return runUntil([&] { return recorded().size() >= n; });
    }
    std::string recordFile() const { return (dir_ / "received.bin").string(); }
};

// Builds the ten bytes that start each client packet, with multi-byte values low byte first. total
// counts the whole packet, these ten bytes included. header(15, 2, 6) gives 8, 1, 15, 0, 2, 0, 0,
// 0, 6, 0. The first eight bytes are the header proper; the id already belongs to the body.
Bytes header(uint16_t total, int32_t seq, uint16_t id) {
    return {8,
            1,
            uint8_t(total),
            uint8_t(total >> 8),
            uint8_t(seq),
            uint8_t(seq >> 8),
            uint8_t(seq >> 16),
            uint8_t(seq >> 24),
            uint8_t(id),
            uint8_t(id >> 8)};
}

}  // namespace

TEST_F(NetworkManagerTest, SendsPacketsInTheWireLayout) {
    DevGameServer server({"--no-echo", "--record", recordFile()});
    EXPECT_FALSE(net_->IsConnect());
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_TRUE(net_->IsConnect());

    // No data means no length field either, so this packet is the bare ten bytes.
    net_->SendMessage(5, std::nullopt);
    net_->SendMessage(6, Bytes{'a', 'b', 'c'});
    // The largest data that fits: 10 bytes of header and id, 2 of data length and 65523 of data
    // make 65535, the top of the 16-bit total.
    net_->SendMessage(7, Bytes(65523, 0x11));
    const int32_t seqBefore = net_->SocketClient()->seq;
    // One byte more would need a total of 65536, which 16 bits cannot hold. The throw must come
    // before the sequence number moves, or the next packet would leave a gap.
    EXPECT_THROW(net_->SendMessage(8, Bytes(65524, 0x22)), std::overflow_error);
    EXPECT_EQ(net_->SocketClient()->seq, seqBefore) << "a refused packet does not count";
    // Empty data still writes its length field, so this packet has 12 bytes where the one sent
    // with nullopt had 10. It takes number 4, right after the 65535-byte packet.
    net_->SendMessage(9, Bytes{});

    // The 2-byte data length follows the id, again low byte first: 0xF3, 0xFF is 0xFFF3, or 65523.
    Bytes expected = header(10, 1, 5);
    for (Bytes part : {header(15, 2, 6), Bytes{3, 0, 'a', 'b', 'c'}, header(65535, 3, 7), Bytes{0xF3, 0xFF},
                       Bytes(65523, 0x11), header(12, 4, 9), Bytes{0, 0}})
        expected.insert(expected.end(), part.begin(), part.end());
    ASSERT_TRUE(waitForRecorded(expected.size()));
    // The wait above ends as soon as enough bytes are there. This pause gives stray bytes of the
    // refused packet time to show up before the exact comparison.
    idle(0.05);
    EXPECT_EQ(recorded(), expected) << "nothing of the refused packet went out";
}

TEST_F(NetworkManagerTest, SendWhileNotConnectedIsDroppedButCounted) {
    net_->SendMessage(5, std::nullopt);
    EXPECT_TRUE(expectedError("OnWriteMessage----client.connected----->>false"));
    EXPECT_EQ(net_->SocketClient()->LastFailure(), SocketFailure::NotConnected);
    // Numbering starts at 1, so one dropped send leaves the counter at 2.
    EXPECT_EQ(net_->SocketClient()->seq, 2);
}

TEST_F(NetworkManagerTest, ReconnectReportsTheOldEndThenTheNewConnection) {
    DevGameServer server({"--record", recordFile()});
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(1));
    // This server runs without --no-echo, so each send comes back as an event. With the connect
    // that makes the three events awaited below.
    net_->SendMessage(1, std::nullopt);
    net_->SendMessage(1, std::nullopt);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(net_->SocketClient()->seq, 3);

    // Taken from the engine's clock, the same one that stamps the events, so the two times can be
    // subtracted.
    const double reconnectAt = engine().time().time;
    net_->SendConnect();
    // Two more events are due: the Exception that ends the old connection, then the Connect of the
    // new one.
    ASSERT_TRUE(waitForEvents(5));
    EXPECT_EQ(protos(), (std::vector<int>{Protocal::Connect, 1, 1, Protocal::Exception, Protocal::Connect}));
    // The small allowance absorbs rounding in the floating-point subtraction.
    EXPECT_GE(events_[4].time - reconnectAt, 0.1 - 1e-9) << "the new connection waits 0.1 s";
    EXPECT_EQ(net_->SocketClient()->seq, 1) << "a new connection starts counting again";

    // The new connection works: the echo comes back with the restarted sequence number.
    net_->SendMessage(2, Bytes{'z'});
    ASSERT_TRUE(waitForEvents(6));
    EXPECT_EQ(events_[5].args.proto, 2);
    EXPECT_EQ(text(events_[5].args), "z");
    EXPECT_EQ(events_[5].args.ket->seq, 1);
}

TEST_F(NetworkManagerTest, AFrameDeliversWhatWasQueuedWhenItBeganInOrder) {
    // An event queued while a frame delivers waits for the next frame.
    NetworkManager::SetDeliveryHook([this](const NetEvent& e) {
        // This hook takes over delivery for the test, so it has to record the events itself.
        events_.push_back({e.ToNetArgs(), engine().time().time});
        if (e.proto == 1) NetworkManager::AddEvent(3, 0, Bytes{'c'}, std::nullopt);
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            // The id tells the thread (1000 to 1003) and the error code carries the position
            // within it. The four threads may interleave freely, yet the order inside each can
            // still be checked.
            for (int i = 0; i < 250; ++i) NetworkManager::AddEvent(1000 + t, i, std::nullopt, std::nullopt);
        });
    // Joining first guarantees that events 1 and 2 are queued behind all 1000 events of the
    // threads.
    for (auto& t : threads) t.join();
    NetworkManager::AddEvent(1, 0, std::nullopt, Packet{8, 1, 10, 7});
    NetworkManager::AddEvent(2, 0, Bytes{}, std::nullopt);
    frames(1);
    // 4 threads with 250 events each, plus events 1 and 2. Event 3, queued by the hook during this
    // frame, must not be among them.
    ASSERT_EQ(events_.size(), 1002u);
    int next[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 1000; ++i) {
        const int t = events_[i].args.proto - 1000;
        ASSERT_TRUE(t >= 0 && t < 4);
        // next[t] is the position expected from thread t. It advances with each of that thread's
        // events, so a lost, doubled or swapped event breaks the match.
        EXPECT_EQ(events_[i].args.errocode, next[t]++) << "each thread's events keep their order";
    }
    EXPECT_EQ(protos().back(), 2);
    EXPECT_EQ(events_[1000].args.ket->seq, 7);
    EXPECT_FALSE(events_[1000].args.data.has_value());
    EXPECT_EQ(events_[1001].args.data, Bytes{}) << "empty data is data, not none";
    frames(1);
    ASSERT_EQ(events_.size(), 1003u);
    EXPECT_EQ(events_[1002].args.proto, 3);
    EXPECT_EQ(text(events_[1002].args), "c");
    // A later engine time proves that event 3 came in a frame of its own.
    EXPECT_GT(events_[1002].time, events_[1001].time);
}

TEST_F(NetworkManagerTest, EventsPutBackAfterAThrowGoAheadOfEventsQueuedMeanwhile) {
    expectError("receiver failed on 2");
    bool thrown = false;
    NetworkManager::SetDeliveryHook([&](const NetEvent& e) {
        events_.push_back({e.ToNetArgs(), engine().time().time});
        // Event 9 is queued during delivery, while 2 and 3 are still due from the current frame.
        // That makes it the newcomer that must not overtake them.
        if (e.proto == 1) NetworkManager::AddEvent(9, 0, std::nullopt, std::nullopt);
        // Event 2 is recorded before the throw, and the expected lists hold it once: the event
        // whose receiver threw is not delivered again. The flag limits the throw to a single time
        // in any case.
        if (e.proto == 2 && !thrown) {
            thrown = true;
            throw std::runtime_error("receiver failed on 2");
        }
    });
    for (int proto : {1, 2, 3}) NetworkManager::AddEvent(proto, 0, std::nullopt, std::nullopt);
    frames(1);
    EXPECT_EQ(protos(), (std::vector<int>{1, 2}));
    frames(2);
    // Event 3 was left undelivered by the throw and goes back to the front of the queue, ahead of
    // 9.
    EXPECT_EQ(protos(), (std::vector<int>{1, 2, 3, 9}));
}

TEST_F(NetworkManagerTest, ThreeMessagesInOneReadAreThreeCallsInTheNextFrame) {
    const auto path = dir_ / "script.json";
    nlohmann::json send = nlohmann::json::array();
    for (int id : {11, 12, 13}) send.push_back({{"id", id}, {"text", std::to_string(id)}});
    // The script is an array of steps, here a single one: [{"send": [...]}]. Putting all three
    // packets in one step makes the server write them together.
    writeFile(path, nlohmann::json::array({{{"send", send}}}).dump());
    DevGameServer server({"--script", path.string()});
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(4));
    EXPECT_EQ(protos(), (std::vector<int>{Protocal::Connect, 11, 12, 13}));
    // All events of a frame carry the same engine time, so equal times for the first and the last
    // message cover the middle one too.
    EXPECT_EQ(events_[1].time, events_[3].time) << "one frame";
}

TEST_F(NetworkManagerTest, CloseReportsAnException) {
    DevGameServer server({});
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(1));
    // The flag drops at once, but the event waits for a frame. A close from our own side is
    // reported as Exception, with code 102 in the log.
    net_->Close();
    EXPECT_FALSE(net_->IsConnect());
    ASSERT_TRUE(waitForEvents(2));
    // Leaves time for a second end event, which the exact comparison below would catch.
    idle(0.05);
    EXPECT_EQ(protos(), (std::vector<int>{Protocal::Connect, Protocal::Exception}));
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "Connection was closed by the server:>"), 1u);
    EXPECT_TRUE(log_.contains(engine::LogLevel::Error, " Distype:>102"));
}

TEST_F(NetworkManagerTest, QuitWhileConnectedIsSilent) {
    // Our own close at the end is neither a server close nor an error.
    DevGameServer server({});
    connectTo(server.port());
    ASSERT_TRUE(waitForEvents(1));
    // A weak pointer watches the socket without keeping it alive; a shared one would make the wait
    // for expired() below run out.
    std::weak_ptr<SocketClient> socket = net_->SocketClient()->weak_from_this();
    // Drops the lines of the connect phase, so the checks below see what the shutdown logs.
    log_.clear();
    engine::Engine::current().destroyImmediate(net_);
    net_ = nullptr;
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "~NetworkManager was destroy"));
    // Once the outstanding read has ended, nothing of the connection is left.
    ASSERT_TRUE(runUntil([&] { return socket.expired(); }));
    idle(0.05);
    EXPECT_EQ(protos(), std::vector<int>{Protocal::Connect});
    EXPECT_TRUE(log_.lines(engine::LogLevel::Error).empty()) << log_.lines(engine::LogLevel::Error).front();
}

TEST_F(NetworkManagerTest, ConnectIsReportedBeforeAnEndInItsFirstMoment) {
    // A close or reconnect that lands between the connect completion and the
    // first read: the game sees "connected", then "closed", never the reverse.
    struct Case {
        const char* name;
        // What happens to the socket in the gap, run from the hook just before the first read.
        std::function<void(SocketClient&)> land;
        std::vector<int> protos;
    };
    const std::vector<Case> cases = {
        {"close", [](SocketClient& s) { s.Close(); }, {Protocal::Connect, Protocal::Exception}},
        {"reconnect",
         [](SocketClient& s) { s.SendConnect(); },
         {Protocal::Connect, Protocal::Exception, Protocal::Connect}},
    };
    for (const auto& c : cases) {
        events_.clear();
        DevGameServer server({});
        SocketClient& socket = *net_->SocketClient();
        bool landed = false;
        // The hook runs again for the connection that the reconnect case opens. The exchange lets
        // the action happen the first time and not again; otherwise that case would reconnect
        // without end.
        socket.SetBeforeFirstRead([&] {
            if (!std::exchange(landed, true)) c.land(socket);
        });
        connectTo(server.port());
        ASSERT_TRUE(waitForEvents(c.protos.size())) << c.name;
        idle(0.05);
        EXPECT_EQ(protos(), c.protos) << c.name;
        // The hook's last call has ended once the final end is delivered.
        net_->Close();
        // In the close case the last event already is the Exception. In the reconnect case it is
        // the Connect, and the Close above supplies the final end.
        ASSERT_TRUE(runUntil([&] { return protos().back() == Protocal::Exception; })) << c.name;
        // A count of 1 means that no pending I/O operation holds the socket any more, so no other
        // thread can still be inside the hook when it is replaced.
        runUntil([&] { return socket.weak_from_this().use_count() == 1; });
        // The hook refers to landed and c, which end with this pass of the loop, while the socket
        // lives on into the next case.
        socket.SetBeforeFirstRead({});
    }
}

TEST_F(NetworkManagerTest, AFloodingServerIsHeldAtTheQueueLimitAndLosesNothing) {
    constexpr size_t kLimit = 256 * 1024;
    constexpr size_t kOneRead = 512 * 1024;  // what one read can add past the limit
    constexpr size_t kPacket = 32;           // a pushed packet with 16 data bytes
    AppConst::SocketQueueLimit = kLimit;
    uint32_t received = 0;
    size_t outOfOrder = 0, thisFrame = 0, mostInAFrame = 0;
    uint32_t receivedAtClose = 0;
    // Flood messages have id 1 and are counted instead of stored, so events_ holds just the
    // connection's own events.
    NetworkManager::SetDeliveryHook([&](const NetEvent& e) {
        if (e.proto != 1) {
            if (e.proto == Protocal::Exception) receivedAtClose = received;
            events_.push_back({e.ToNetArgs(), engine().time().time});
            return;
        }
        uint32_t index = 0;
        std::memcpy(&index, e.data.data(), sizeof index);
        // Messages are numbered from 0, so the next index must equal the number received so far.
        // After one lost message all later ones would mismatch as well.
        if (index != received) ++outOfOrder;
        ++received;
        ++thisFrame;
    });
    // Without frames, waiting on the I/O threads alone.
    auto waitFor = [](const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return done();
    };
    DevGameServer server({"--no-echo", "--flood"});
    connectTo(server.port());
    SocketClient& socket = *net_->SocketClient();

    // Nobody delivers: the queue fills to its limit, then the socket stops reading.
    ASSERT_TRUE(waitFor([&] { return socket.Paused(); }));
    const size_t held = NetworkManager::Events().HeldBytes();
    // The limit is checked between reads, so the last read may carry the queue past it, by less
    // than one read: between 262144 and 786432 bytes.
    EXPECT_GT(held, kLimit);
    EXPECT_LT(held, kLimit + kOneRead);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(NetworkManager::Events().HeldBytes(), held) << "nothing is read while the queue is full";

    // Frames end however fast the server sends: each delivers at most what
    // the queue may hold, reading resumes as it drains, nothing is lost.
    // 100000 packets are 3.2 MB through a queue of 256 KiB.
    size_t mostHeld = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (received < 100'000 && std::chrono::steady_clock::now() < deadline) {
        thisFrame = 0;
        engine().step();
        mostInAFrame = std::max(mostInAFrame, thisFrame);
        mostHeld = std::max(mostHeld, NetworkManager::Events().HeldBytes());
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_GE(received, 100'000u);
    EXPECT_LT(mostHeld, kLimit + kOneRead);
    // Bounds one frame's work: fewer than 786432 / 32 = 24576 messages.
    EXPECT_LT(mostInAFrame * kPacket, kLimit + kOneRead);
    EXPECT_EQ(outOfOrder, 0u);

    // Closed while the socket waits for room: the end is still reported,
    // after every message that came before it.
    ASSERT_TRUE(waitFor([&] { return socket.Paused(); }));
    net_->Close();
    ASSERT_TRUE(runUntil([&] { return protos().back() == Protocal::Exception; }));
    idle(0.05);
    EXPECT_EQ(protos(), (std::vector<int>{Protocal::Connect, Protocal::Exception}));
    // receivedAtClose was noted when the Exception was delivered. Any message delivered later
    // would have raised received above it.
    EXPECT_EQ(receivedAtClose, received) << "no message after the end";
    EXPECT_EQ(outOfOrder, 0u);
    EXPECT_EQ(NetworkManager::Events().HeldBytes(), 0u);
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "Connection was closed by the server:>"), 1u);
}

// Reads that always find bytes waiting still leave the connection's other
// work its turn: a message goes out and a close ends the flood.
TEST_F(NetworkManagerTest, AFloodingServerStillLetsAWriteAndTheCloseThrough) {
    size_t messages = 0;
    NetworkManager::SetDeliveryHook([&](const NetEvent& e) {
        if (e.proto == 1) {
            ++messages;
            return;
        }
        events_.push_back({e.ToNetArgs(), engine().time().time});
    });
    DevGameServer server({"--no-echo", "--flood", "--record", recordFile()});
    connectTo(server.port());
    ASSERT_TRUE(runUntil([&] { return messages > 20'000; }));
    net_->SendMessage(6, Bytes{'a', 'b', 'c'});
    // 8 header bytes, 2 for the id, 2 for the data length and 3 of data.
    ASSERT_TRUE(waitForRecorded(15));
    EXPECT_EQ(recorded(), (Bytes{8, 1, 15, 0, 1, 0, 0, 0, 6, 0, 3, 0, 'a', 'b', 'c'}));
    const size_t beforeClose = messages;
    net_->Close();
    ASSERT_TRUE(runUntil([&] { return protos().back() == Protocal::Exception; }));
    EXPECT_GT(beforeClose, 20'000u);
    EXPECT_EQ(protos(), (std::vector<int>{Protocal::Connect, Protocal::Exception}));
    EXPECT_TRUE(expectedError("Connection was closed by the server:>"));
}
