// City view costs: heat-map Refresh with 36 blocks (2,304 markers) and 100
// working sources, and 1,000 walking movers stepped per frame, each beside
// a floor: the same visits over a plain array (Refresh) and an engine frame
// with 1,000 idle behaviours (movers).
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchReport.h"
#include "city/CarMoveCtrl.h"
#include "city/GameFuncs.h"
#include "city/HeatEnergyPicture.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace {

// Building the map and its sources happens before the measured loop, so Refresh alone is timed.
void BM_HeatRefresh36Blocks100Sources(benchmark::State& state) {
    engine::Engine engine;
    auto* heat = engine::GameObject::Create("Heat")->AddComponent<GameWork::HeatEnergyPicture>();
    heat->go_HeatPicRoot = engine::GameObject::Create("Root");
    heat->NodeColors = {{1, 0, 0, 1}, {1, 0.5f, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}};
    // The baseline repeats both threshold lists as numbers, the first for odd sources and the
    // second for even ones; change them together.
    heat->Init("3.5;5.5;7.5", "1.5;2.5;3.5", "1");
    for (int bx = 0; bx < 6; ++bx)
        for (int by = 0; by < 6; ++by) heat->AddBigNode(bx * 8, by * 8);
    for (int i = 0; i < 100; ++i) {
        // The remainders keep positions within 0 to 46. Source 10 lands on (23, 36), as 70 and 130
        // modulo 47.
        heat->SetHeatData(i, i % 2 ? 1 : 71, (i * 7) % 47, (i * 13) % 47, 1, 1, nullptr);
        heat->SetGuoluIsValid(i, true);
    }
    for (auto _ : state) heat->Refresh();
}
BENCHMARK(BM_HeatRefresh36Blocks100Sources);

// Floor: the same squares of distances over a flat 48 x 48 level array.
void BM_BaselineFlatRefresh(benchmark::State& state) {
    std::vector<int> level(48 * 48);
    for (auto _ : state) {
        // Level 4 means out of reach. Cells only ever go down within a pass, so without the reset
        // later passes would find nothing left to write.
        std::fill(level.begin(), level.end(), 4);
        for (int i = 0; i < 100; ++i) {
            const int big = i % 2;
            // Source 3 is big: its centre is (21 + 1, 39 + 1) = (22, 40) and its reach 8, so the
            // loops visit x 14 to 29 and y 32 to 47, clipped at the edge.
            const int cx = (i * 7) % 47 + big, cy = (i * 13) % 47 + big, r = big ? 8 : 4;
            const float t0 = big ? 3.5f : 1.5f, t1 = big ? 5.5f : 2.5f, t2 = big ? 7.5f : 3.5f;
            for (int x = std::max(cx - r, 0); x < std::min(cx + r, 48); ++x)
                for (int y = std::max(cy - r, 0); y < std::min(cy + r, 48); ++y) {
                    const float d = std::sqrt(float((x - cx) * (x - cx) + (y - cy) * (y - cy)));
                    // At distance 5 a big source gives level 2 (under 5.5), while a small one
                    // leaves 4.
                    const int l = d < t0 ? 1 : d < t1 ? 2 : d < t2 ? 3 : 4;
                    int& cell = level[size_t(x + 48 * y)];
                    // The lowest level wins where sources overlap, whatever their order.
                    if (l < cell) cell = l;
                }
        }
        // Makes the array count as used, so the compiler can't drop the loops.
        benchmark::DoNotOptimize(level.data());
    }
}
BENCHMARK(BM_BaselineFlatRefresh);

void BM_Frame1000Movers(benchmark::State& state) {
    engine::Engine engine;
    std::vector<CarMoveCtrl*> movers;
    for (int i = 0; i < 1000; ++i) {
        auto* go = engine::GameObject::Create("car");
        // Fills a 40-wide grid row by row: car 85 stands at x 5, y 2, and the thousand cars take
        // up 25 rows.
        const int x = i % 40, y = (i / 40) % 40;
        go->transform()->setPosition(GameFuncs::GetU3DPos(x + 0.5f, y + 0.5f));
        auto* m = go->AddComponent<CarMoveCtrl>();
        for (int k = 0; k < 4; ++k) {
            auto* d = engine::GameObject::Create("d");
            d->transform()->SetParent(go->transform(), false);
            m->stateList.push_back(d);
        }
        movers.push_back(m);
    }
    // An untimed step keeps first-frame work out of the measured loop.
    engine.step();
    std::vector<engine::Vector2> path;
    // A zigzag between y 0 and y 40 makes each of the 39 legs about 40 units long, so the movers
    // have a long way to walk.
    for (int k = 0; k < 40; ++k) path.push_back({float(k), float(k % 2 ? 40 : 0)});
    for (auto* m : movers) m->BegMove(path);
    for (auto _ : state) engine.step();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Frame1000Movers);

// Overrides nothing, so its frames cost what the engine itself spends per behaviour.
class Idle : public engine::Behaviour {};

void BM_BaselineFrame1000IdleBehaviours(benchmark::State& state) {
    engine::Engine engine;
    for (int i = 0; i < 1000; ++i) engine::GameObject::Create("idle")->AddComponent<Idle>();
    engine.step();
    for (auto _ : state) engine.step();
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BaselineFrame1000IdleBehaviours);

}  // namespace

int main(int argc, char** argv) {
    // Must come before the rows, which look up results by name; the strings have to match the
    // registered functions. Seconds times 1e6 gives microseconds.
    const benchreport::GoogleBenchmarks runs(argc, argv);
    benchreport::row("heat map Refresh, 36 blocks, 100 sources vs the same visits over a flat array",
                     runs.seconds("BM_HeatRefresh36Blocks100Sources") * 1e6,
                     runs.seconds("BM_BaselineFlatRefresh") * 1e6, "us", "ratio <= 2");
    benchreport::row("frame with 1,000 walking movers vs 1,000 idle behaviours",
                     runs.seconds("BM_Frame1000Movers") * 1e6, runs.seconds("BM_BaselineFrame1000IdleBehaviours") * 1e6,
                     "us", "ratio <= 2");
    return 0;
}
