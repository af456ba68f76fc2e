// Frame-loop cost per frame with 10,000 behaviours that do nothing, beside
// the floor: the same number of virtual calls over a plain array.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/BenchReport.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace {

class Idle : public engine::Behaviour {};

void BM_FrameWith10kIdleBehaviours(benchmark::State& state) {
    engine::Engine engine;
    for (int i = 0; i < 10000; ++i) engine::GameObject::Create("idle")->AddComponent<Idle>();
    engine.step();
    for (auto _ : state) engine.step();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10kIdleBehaviours);

struct Plain {
    virtual ~Plain() = default;
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnPostRender() {}
    bool enabled = true;
};

// Hides the dynamic type from the optimiser so the call stays virtual.
void call(Plain* p, void (Plain::*fn)()) {
    benchmark::DoNotOptimize(p);
    if (p->enabled) (p->*fn)();
}

// Baseline: three virtual calls per object per frame, nothing else.
void BM_Baseline3VirtualCallsOver10k(benchmark::State& state) {
    std::vector<std::unique_ptr<Plain>> objects;
    for (int i = 0; i < 10000; ++i) objects.push_back(std::make_unique<Plain>());
    for (auto _ : state) {
        for (auto& o : objects) call(o.get(), &Plain::Update);
        for (auto& o : objects) call(o.get(), &Plain::LateUpdate);
        for (auto& o : objects) call(o.get(), &Plain::OnPostRender);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Baseline3VirtualCallsOver10k);

}  // namespace

int main(int argc, char** argv) {
    const benchreport::GoogleBenchmarks runs(argc, argv);
    benchreport::row("frame with 10,000 idle behaviours vs 3 virtual calls each over a plain array",
                     runs.seconds("BM_FrameWith10kIdleBehaviours") * 1e6,
                     runs.seconds("BM_Baseline3VirtualCallsOver10k") * 1e6, "us", "ratio <= 1.8");
    return 0;
}
