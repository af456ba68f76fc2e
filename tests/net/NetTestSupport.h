// Shared pieces of the socket tests: packets in the server's format, and a
// fixture that runs a NetworkManager whose events are collected in order.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/ByteBuffer.h"
#include "net/NetworkManager.h"
#include "util/AppConst.h"
#include "tests/support/ShellTest.h"

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// One value of every encoding the message buffer writes, in a fixed order.
inline Bytes allEncodings() {
    GameWork::ByteBuffer w;
    w.WriteByte(0xAB);
    w.WriteShort(0x1234);
    w.WriteInt(-2);
    w.WriteLong(0x0102030405060708LL);
    w.WriteFloat(1.5f);
    w.WriteDouble(-2.25);
    w.WriteString("雪");
    w.WriteBytes({9, 8, 7});
    return w.ToBytes();
}

// A packet as the game server sends it.
inline Bytes serverPacket(uint16_t id, int32_t code, const std::string& data, int32_t seq = 0) {
    Bytes p;
    auto put = [&p](uint64_t v, int n) {
        for (int i = 0; i < n; ++i) p.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const size_t total = 14 + (code == 0 ? 2 + data.size() : 0);
    put(8, 1), put(1, 1), put(total, 2), put(static_cast<uint32_t>(seq), 4), put(id, 2),
        put(static_cast<uint32_t>(code), 4);
    if (code == 0) {
        put(data.size(), 2);
        p.insert(p.end(), data.begin(), data.end());
    }
    return p;
}

inline std::string hex(const Bytes& b) {
    static const char* d = "0123456789abcdef";
    std::string s;
    for (uint8_t c : b) s += {d[c >> 4], d[c & 15]};
    return s;
}

struct Received {
    GameWork::NetArgs args;
    double time;  // engine time of delivery
};

class NetworkTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        GameWork::NetworkManager::SetDeliveryHook([this](const GameWork::NetEvent& e) {
            events_.push_back({e.ToNetArgs(), engine().time().time});
        });
        net_ = GameWork::NetworkManager::Instance();
        GameWork::AppConst::SocketAddress = "127.0.0.1";
        // A test's server stops when its body ends, before the fixture closes
        // the socket: the ends this causes are not the test's subject.
        allowError("包尺寸有问题：bytesRead < 1");
        allowError("Connection was closed by the server:>bytesRead < 1");
        allowError("Connection was closed by the server:>Operation aborted.");
        // A test's own close or reconnect ends the read it had in flight.
        allowError("Connection was closed by the server:>Operation canceled");
    }
    void TearDown() override {
        if (net_) {
            net_->Close();
            // Outstanding completions end quickly once closed; their events
            // must not leak into the next test.
            runUntil([this] { return net_->SocketClient()->weak_from_this().use_count() == 1; });
        }
        GameWork::NetworkManager::SetDeliveryHook({});
        ShellTest::TearDown();
    }

    void connectTo(int port) {
        GameWork::AppConst::SocketPort = port;
        net_->SendConnect();
    }

    bool waitForEvents(size_t n, double seconds = 10) {
        return runUntil([&] { return events_.size() >= n; }, seconds);
    }
    // Frames for a while, for checks that something does not happen.
    void idle(double seconds) {
        runUntil([] { return false; }, seconds);
    }

    std::vector<int> protos() const {
        std::vector<int> out;
        for (auto& e : events_) out.push_back(e.args.proto);
        return out;
    }
    static std::string text(const GameWork::NetArgs& a) {
        return a.data ? std::string(a.data->begin(), a.data->end()) : std::string("<none>");
    }

    GameWork::NetworkManager* net_ = nullptr;
    std::vector<Received> events_;
};

}  // namespace testsupport
