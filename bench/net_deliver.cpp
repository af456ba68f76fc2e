// Socket events into gameplay code. First the rate at which C# "OnSocket"
// gets them through the shell's delivery (the events queued as the socket
// reader queues them), beside a plain C# loop in the same assembly that
// calls a handler of the same work with an equal NetArgs. Then the frame
// rate a player paced at 30 fps keeps while the dev game server floods it
// with 16-byte bodies, beside the same run against a silent server. The
// handler checks that it gets every event once and in order.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchGameServer.h"
#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "net/NetworkManager.h"
#include "script/ScriptDomain.h"
#include "util/AppConst.h"
#include "startup/GameManager.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using script::Value;

namespace {

const fs::path exeDir = fs::read_symlink("/proc/self/exe").parent_path();

// The wire form of `count` messages (id 1, code 0, 16 data bytes starting
// with their index), queued in reads of 4,096 as the socket reader queues them.
void queueMessages(long count) {
    constexpr size_t kMessage = 8 + 8 + 16;
    constexpr long kPerRead = 4096;
    std::vector<uint8_t> read(kMessage * kPerRead);
    for (long first = 0; first < count; first += kPerRead) {
        const long n = std::min(kPerRead, count - first);
        for (long i = 0; i < n; ++i) {
            uint8_t* m = read.data() + i * kMessage;
            const int32_t index = static_cast<int32_t>(first + i);
            std::memset(m, 0, kMessage);
            m[0] = 8;
            m[2] = kMessage;
            std::memcpy(m + 4, &index, 4);  // seq
            m[8] = 1;                       // id
            m[14] = 16;                     // data length
            std::memcpy(m + 16, &index, 4);
        }
        auto batch = GameWork::NetworkManager::Events().NewBatch();
        batch->CopyPackets(read.data(), kMessage * static_cast<size_t>(n), static_cast<size_t>(n));
        GameWork::NetworkManager::Events().Push(std::move(batch));
    }
}

struct Game {
    std::shared_ptr<script::ScriptDomain> domain;
    long received() { return script::toInt(call("Received")); }
    long outOfOrder() { return script::toInt(call("OutOfOrder")); }
    Value call(const char* method, std::initializer_list<Value> args = {}) {
        return domain->Invoke("HotFix_Project._NetWork", method, args);
    }
};

// Frames per second a 30 fps player keeps for `seconds` while connected.
double framesPerSecond(engine::Engine& eng, benchreport::GameServer& server, double seconds) {
    GameWork::NetworkManager* net = GameWork::NetworkManager::Instance();
    GameWork::AppConst::SocketAddress = "127.0.0.1";
    GameWork::AppConst::SocketPort = server.port();
    net->SendConnect();
    for (int i = 0; i < 30; ++i) eng.step();  // connected, the flood under way
    const long first = eng.time().frameCount;
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) eng.step();
    const double fps = (eng.time().frameCount - first) / std::chrono::duration<double>(Clock::now() - start).count();
    net->Close();
    for (int i = 0; i < 100 && net->SocketClient()->weak_from_this().use_count() > 1; ++i) eng.step();
    return fps;
}

}  // namespace

int main() {
    engine::Log::setConsole(false);
    const fs::path data = fs::temp_directory_path() / ("nh-bench-deliver-" + std::to_string(::getpid()));
    engine::EngineOptions options;
    options.persistentDataPath = options.appDataPath = data.string();
    options.clock = std::make_unique<engine::FixedStepClock>(1.0 / 60);
    int exitCode = 0;
    {
        engine::Engine eng(std::move(options));
        GameWork::GameManager* manager = GameWork::GameManager::Instance();
        for (int i = 0; i < 5; ++i) eng.step();
        Game game{script::ScriptDomain::Create("net-deliver")};
        game.domain->LoadAssemblyFile((exeDir / "bench/NetDeliver.dll").string());
        manager->appdomain = game.domain;
        GameWork::NetworkManager::Instance();

        constexpr long kEvents = 2'000'000;
        // The rate alone: no budget stops a frame short.
        eng.frameBudget().setSeconds(1e9);
        double best = 1e30, bestBase = 1e30;
        for (int round = 0; round < 3; ++round) {
            queueMessages(kEvents);
            game.call("Reset");
            auto t0 = Clock::now();
            while (game.received() < kEvents && eng.time().frameCount < 1'000'000) eng.step();
            best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count());
            if (game.received() != kEvents || game.outOfOrder() != 0) {
                std::fprintf(stderr, "net_deliver: %ld events, %ld out of order, of %ld\n", game.received(),
                             game.outOfOrder(), kEvents);
                exitCode = 1;
            }
            game.call("Reset");
            t0 = Clock::now();
            game.call("Baseline", {Value(static_cast<int32_t>(kEvents))});
            bestBase = std::min(bestBase, std::chrono::duration<double>(Clock::now() - t0).count());
        }
        benchreport::row("C# OnSocket delivery, 16-byte data (best of 3)", kEvents / best / 1e6,
                         kEvents / bestBase / 1e6, "M events/s", "ratio >= 0.5");

        eng.frameBudget().setSeconds(engine::FrameBudget::kDefaultSeconds);
        eng.setClock(std::make_unique<engine::RealTimeClock>([] { return 1.0 / 30; }));
        double silent = 0, flooded = 0;
        {
            benchreport::GameServer server({"--no-echo"});
            silent = framesPerSecond(eng, server, 3);
        }
        {
            benchreport::GameServer server({"--no-echo", "--push", "1000000000", "--body", "16"});
            game.call("Reset");
            flooded = framesPerSecond(eng, server, 3);
            std::printf("flood: %ld events reached OnSocket in order (%ld out of order), %.1f fps vs %.1f silent\n",
                        game.received(), game.outOfOrder(), flooded, silent);
            if (game.outOfOrder() != 0 || game.received() == 0) exitCode = 1;
        }
        benchreport::row("frames per second at --fps 30 under a flood of 16-byte bodies", flooded, silent, "fps",
                         "ratio >= 0.9");
        manager->appdomain.reset();
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    return exitCode;
}
