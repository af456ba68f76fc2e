// Receive throughput from the dev game server: packets/s and MB/s through
// SocketClient and NetworkManager delivery (frames run back to back, events
// counted by a delivery hook), beside a baseline that reads the same stream
// with a plain asio loop and only counts packets.
#include <cstddef>  // before asio, which reads the library's configuration

#define ASIO_STANDALONE 1
#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchGameServer.h"
#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "net/NetworkManager.h"
#include "util/AppConst.h"

namespace {

using Clock = std::chrono::steady_clock;

// The dev game server pushing `packets` packets of `body` data bytes.
class Server : public benchreport::GameServer {
public:
    Server(long packets, size_t body)
        : GameServer({"--no-echo", "--push", std::to_string(packets), "--body", std::to_string(body)}) {}
};

// Reads the stream and counts whole packets by their length field.
double baseline(long packets, size_t body) {
    Server server(packets, body);
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    socket.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(server.port())});
    std::vector<uint8_t> buffer(327680);
    std::vector<uint8_t> pending;
    long count = 0;
    // The clock starts once the socket is connected, so starting the server isn't timed.
    const auto start = Clock::now();
    // The handler is a named std::function captured by reference so that it can pass itself to the
    // next read. It and the buffers are locals that outlive io.run().
    std::function<void(const asio::error_code&, size_t)> onRead = [&](const asio::error_code& ec, size_t n) {
        if (ec) return;
        pending.insert(pending.end(), buffer.begin(), buffer.begin() + n);
        size_t at = 0;
        while (pending.size() - at >= 8) {
            // The length is little-endian at offsets 2 and 3 and must cover the whole packet,
            // since the position moves on by it alone. A 32-byte packet stores 0x20 0x00, a
            // 4,112-byte one 0x10 0x10.
            const size_t tlen = pending[at + 2] | (pending[at + 3] << 8);
            if (pending.size() - at < tlen) break;
            at += tlen;
            ++count;
        }
        // Drops the whole packets just counted and keeps a cut-off tail, which the next read
        // completes.
        pending.erase(pending.begin(), pending.begin() + at);
        // Once the count is reached no new read is queued, so io.run() runs out of work and
        // returns.
        if (count < packets) socket.async_read_some(asio::buffer(buffer), onRead);
    };
    socket.async_read_some(asio::buffer(buffer), onRead);
    io.run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Steps the engine without pause until the hook has counted all packets. The server and the engine
// are set up before the clock starts, and closing comes after it has been read.
double shell(long packets, size_t body) {
    Server server(packets, body);
    engine::EngineOptions options;
    options.persistentDataPath = options.appDataPath = std::filesystem::temp_directory_path().string();
    engine::Engine eng(std::move(options));
    long count = 0;
    GameWork::NetworkManager::SetDeliveryHook([&](const GameWork::NetEvent& e) {
        if (e.proto == 1) ++count;
    });
    GameWork::NetworkManager* net = GameWork::NetworkManager::Instance();
    GameWork::AppConst::SocketAddress = "127.0.0.1";
    GameWork::AppConst::SocketPort = server.port();
    const auto start = Clock::now();
    net->SendConnect();
    while (count < packets) eng.step();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    net->Close();
    // Keeps stepping after Close until at most one shared owner of the client is left, but gives
    // up after 100 rounds of at least 1 ms each.
    for (int i = 0; i < 100 && net->SocketClient()->weak_from_this().use_count() > 1; ++i) {
        eng.step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The hook holds a reference to the local count, so it must be removed before this function
    // returns.
    GameWork::NetworkManager::SetDeliveryHook({});
    return seconds;
}

void printRound(const char* name, long packets, size_t body, double seconds) {
    // 16 data bytes make a 32-byte packet, so 10,000,000 packets are 320 MB.
    const double bytes = static_cast<double>(packets) * (body + 16);
    std::printf("%-42s %9ld pkts %8.3f s %12.0f pkts/s %9.1f MB/s\n", name, packets, seconds, packets / seconds,
                bytes / seconds / 1e6);
}

}  // namespace

int main() {
    engine::Log::setConsole(false);
    struct Case {
        size_t body;
        long packets;
    };
    std::printf("receive throughput, dev game server on loopback (packet = 16-byte header and fields + body data)\n");
    constexpr int kRounds = 3;
    for (const Case c : {Case{16, 10'000'000}, Case{4096, 500'000}}) {
        const std::string label = std::to_string(c.body) + "-byte data";
        struct Round {
            double ours, base;  // millions of packets per second
        };
        std::vector<Round> rounds;
        for (int round = 0; round < kRounds; ++round) {
            // Side by side in each round: the machine's load changes between rounds.
            const double base = baseline(c.packets, c.body);
            const double ours = shell(c.packets, c.body);
            printRound(("baseline asio reader, " + label).c_str(), c.packets, c.body, base);
            printRound(("SocketClient+NetworkManager, " + label).c_str(), c.packets, c.body, ours);
            rounds.push_back({c.packets / ours / 1e6, c.packets / base / 1e6});
        }
        // The round with the median ratio, so the row's ratio is that median.
        std::sort(rounds.begin(), rounds.end(), [](Round a, Round b) { return a.ours / a.base < b.ours / b.base; });
        // After the sort the first round has the lowest ratio and the last the highest.
        std::printf("ratio, %s: rounds %.2fx to %.2fx\n", label.c_str(), rounds.front().ours / rounds.front().base,
                    rounds.back().ours / rounds.back().base);
        benchreport::row("receive packet rate, " + label + " (median of 3 rounds)", rounds[kRounds / 2].ours,
                         rounds[kRounds / 2].base, "M pkts/s", "ratio >= 0.8");
    }
    return 0;
}
