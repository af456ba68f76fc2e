// A 1080x1920 frame of 5,000 sprites of 96 px from one atlas at random
// depths, drawn by the renderer (sort, batch, vertex build and upload, draw)
// beside its floor: a minimal GL ES program of our own drawing the same
// quads, already sorted, from one pre-built buffer with one draw call into a
// target of the same size. Both wait for the GPU (glFinish) each frame.
// Frames alternate between the two; prints both medians and the ratio; the
// target is within 1.5x.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "bench/QuadFloor.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

constexpr int kW = 1080, kH = 1920, kSprites = 5000, kCell = 96, kFrames = 15;

// 16 cells of 96 px: a shaded disc of its own colour on transparency.
TexturePtr makeAtlas() {
    auto t = std::make_shared<Texture>(4 * kCell, 4 * kCell);
    for (int y = 0; y < t->height(); ++y)
        for (int x = 0; x < t->width(); ++x) {
            const int cell = y / kCell * 4 + x / kCell;
            const int cx = x % kCell - kCell / 2, cy = y % kCell - kCell / 2;
            const float r2 = float(cx * cx + cy * cy) / float(kCell * kCell / 4);
            const float shade = 1.0f - 0.5f * r2;
            const Color base{0.3f + 0.045f * cell, 0.9f - 0.04f * cell, 0.5f + 0.03f * (cell % 5), 1};
            t->raw()[size_t(y) * t->width() + x] =
                r2 < 1 ? Color{base.r * shade, base.g * shade, base.b * shade, 1}.toColor32() : Color32{0, 0, 0, 0};
        }
    t->Apply();
    return t;
}
}  // namespace

int main(int argc, char** argv) {
    // --png FILE also writes the renderer's frame, for a look.
    const char* pngPath = argc == 3 && std::string(argv[1]) == "--png" ? argv[2] : nullptr;
    Renderer& r = Renderer::instance();
    if (!r.open({RenderBackend::Headless, kW, kH})) {
        std::printf("render_sprites: no GL (%s)\n", r.lastError().c_str());
        return 1;
    }
    Engine engine;
    r.attach(engine);
    auto atlas = makeAtlas();
    std::vector<SpritePtr> cells;
    for (int i = 0; i < 16; ++i)
        cells.push_back(Sprite::Create(atlas, {float(i % 4 * kCell), float(i / 4 * kCell), kCell, kCell}, {0.5f, 0.5f},
                                       float(kCell)));
    GameObject* camGo = engine.createObject("cam");
    camGo->transform()->setPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographicSize = kH / 2.0f / kCell;  // one unit = one cell
    RandomGenerator rng(12345);
    const float halfW = kW / 2.0f / kCell, halfH = kH / 2.0f / kCell;
    for (int i = 0; i < kSprites; ++i) {
        GameObject* go = engine.createObject("s");
        go->transform()->setPosition({rng.range(-halfW, halfW), rng.range(-halfH, halfH), rng.range(0.0f, 100.0f)});
        auto* sr = go->AddComponent<SpriteRenderer>();
        sr->sprite = cells[size_t(rng.range(0, 16))];
    }
    auto rendererFrame = [&] {
        engine.step();
        r.finish();
    };
    rendererFrame();  // warm-up: uploads, shader compiles
    const int calls = r.stats().drawCalls;
    if (pngPath) {
        const auto png = r.EncodeScreenPng();
        if (FILE* f = std::fopen(pngPath, "wb")) {
            std::fwrite(png.data(), 1, png.size(), f);
            std::fclose(f);
        }
    }

    // The floor: the same quads, sorted, in clip space, one buffer, one call.
    std::vector<SpriteRenderer*> sprites = engine.findObjectsOfType<SpriteRenderer>();
    std::stable_sort(sprites.begin(), sprites.end(), [](SpriteRenderer* a, SpriteRenderer* b) {
        return a->transform()->position().z > b->transform()->position().z;
    });
    std::vector<Vertex> verts;
    std::vector<uint32_t> idx;
    for (SpriteRenderer* s : sprites) s->appendGeometry(verts, idx);
    for (Vertex& v : verts) v.position = {v.position.x / halfW, v.position.y / halfH, 0};
    benchfloor::QuadFloor floor(verts, idx, *atlas, kW, kH, Color{0.1f, 0.1f, 0.2f, 1});
    auto floorFrame = [&] { floor.draw(); };
    floorFrame();
    // Interleaved, so load from other work on the machine falls on both alike.
    std::vector<double> rendererTimes, floorTimes;
    for (int i = 0; i < kFrames; ++i) {
        rendererTimes.push_back(benchfloor::timeMs(rendererFrame));
        floorTimes.push_back(benchfloor::timeMs(floorFrame));
    }
    const double rendererMs = benchfloor::median(rendererTimes), floorMs = benchfloor::median(floorTimes);
    std::printf("renderer: %d draw calls; floor: the same quads, one pre-built buffer, one draw call\n", calls);
    benchreport::row("frame of 5,000 sprites, 1080x1920, one atlas, by depth (median)", rendererMs, floorMs, "ms",
                     "ratio <= 1.5");
    return 0;
}
