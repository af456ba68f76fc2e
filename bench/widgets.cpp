// Widget costs per frame: 200 ImageAnimations stepping every frame, 200
// effects (looping UIMoveEffects and JiSuEffects) and 100 CircleImages of 64
// segments rebuilt every frame, beside the floor: the same number of static
// images (500) on the same canvas, frame loop and canvas build included.
// Prints the ratio of the two.
#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "ui/CircleImage.h"
#include "ui/ImageAnimation.h"
#include "ui/JiSuEffect.h"
#include "ui/UIMoveEffect.h"

namespace {

using namespace engine;

struct Scene {
    Engine engine;
    Canvas* canvas = nullptr;
    std::vector<CircleImage*> circles;
    explicit Scene(bool widgets) {
        engine.screen().width = 1080;
        engine.screen().height = 1920;
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        auto frames = std::make_shared<std::vector<SpritePtr>>();
        for (int i = 0; i < 8; ++i)
            frames->push_back(Sprite::Create(std::make_shared<Texture>(16, 16), {0, 0, 16, 16}));
        for (int i = 0; i < 500; ++i) {
            GameObject* go = GameObject::Create("W" + std::to_string(i));
            go->transform()->SetParent(canvas->transform(), false);
            RectTransform* rt = rectTransformOf(go);
            rt->setSizeDelta({32, 32});
            rt->setAnchoredPosition({-500.0f + (i % 25) * 40, -900.0f + (i / 25) * 40});
            if (!widgets) {
                go->AddComponent<UIImage>();
            } else if (i < 200) {
                auto* a = go->AddComponent<ImageAnimation>();
                a->setSprites(frames);
                a->setFramerate(1000);  // due every 1/60 s frame
            } else if (i < 400) {
                go->AddComponent<UIImage>();
                if (i % 2) {
                    auto* m = go->AddComponent<UIMoveEffect>();
                    m->bLoop = true;
                    m->speed = 30;
                    m->begPos = rt->anchoredPosition();
                    m->endPos = rt->anchoredPosition() + Vector2{20, 0};
                } else {
                    go->AddComponent<JiSuEffect>()->tsZhizheng = Handle<Transform>(go->transform());
                }
            } else {
                auto* c = go->AddComponent<CircleImage>();
                c->segements = 64;
                c->fill = i % 2 == 0;
                circles.push_back(c);
            }
        }
        engine.step();
        canvas->build();
    }
    void frame() {
        for (CircleImage* c : circles) c->SetVerticesDirty();
        engine.step();
        benchmark::DoNotOptimize(canvas->build().vertices.data());
    }
};

void BM_Floor500StaticImages(benchmark::State& state) {
    Scene s(false);
    for (auto _ : state) s.frame();
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Floor500StaticImages)->Unit(benchmark::kMicrosecond);

void BM_Widgets200Anim200Effects100Circles(benchmark::State& state) {
    Scene s(true);
    for (auto _ : state) s.frame();
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_Widgets200Anim200Effects100Circles)->Unit(benchmark::kMicrosecond);

// The ratio, measured outside Google Benchmark on the same scenes, in
// process CPU time: on a shared machine wall time mostly measures the others.
double perFrameMicros(bool widgets) {
    Scene s(widgets);
    for (int i = 0; i < 50; ++i) s.frame();
    const std::clock_t t0 = std::clock();
    const int n = 300;
    for (int i = 0; i < n; ++i) s.frame();
    return double(std::clock() - t0) * 1e6 / CLOCKS_PER_SEC / n;
}

}  // namespace

int main(int argc, char** argv) {
    const benchreport::GoogleBenchmarks runs(argc, argv);
    const double floor = perFrameMicros(false), widgets = perFrameMicros(true);
    benchreport::row("frame of 200 animations, 200 effects, 100 circles vs 500 static images (CPU time)", widgets,
                     floor, "us", "ratio <= 2");
    return 0;
}
