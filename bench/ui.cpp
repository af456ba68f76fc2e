// UI costs per frame. A canvas of 2,000 graphics (images in rows, a text
// every 20th) built with every graphic rebuilt, beside the same canvas with
// only 1 % marked dirty and with none (layout and the draw list alone).
// Text layout of 10,000 glyphs per frame (Latin with some Chinese, wrapped),
// beside the floor: HarfBuzz shaping of the same code points in one buffer.
#include <benchmark/benchmark.h>

#include <hb-ot.h>
#include <hb.h>

#include <string>

#include "bench/BenchReport.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextGenerator.h"
#include "engine/ui/UIImage.h"

namespace {

using namespace engine;

// The scene the three canvas benchmarks share in form: each makes its own before its timed loop.
// The engine is a member, so it is up before the constructor body creates objects and stays up
// while the raw pointers in graphics are in use.
struct CanvasScene {
    Engine engine;
    Canvas* canvas = nullptr;
    std::vector<Graphic*> graphics;
    CanvasScene() {
        engine.screen().width = 1080;
        engine.screen().height = 1920;
        canvas = GameObject::Create("Canvas")->AddComponent<Canvas>();
        for (int i = 0; i < 2000; ++i) {
            GameObject* go = GameObject::Create("G" + std::to_string(i));
            go->transform()->SetParent(canvas->transform(), false);
            RectTransform* rt = rectTransformOf(go);
            rt->setSizeDelta({16, 16});
            // 40 columns and 50 rows; i / 40 is an integer division. The first graphic sits at
            // (-350, -600), the last, i = 1999, at column 39 and row 49: (352, 576).
            rt->setAnchoredPosition({-350.0f + (i % 40) * 18, -600.0f + (i / 40) * 24});
            // Gives 100 texts and 1,900 images. A text is 60 wide on a column step of 18, so it
            // overlaps its neighbours.
            if (i % 20 == 0) {
                auto* t = go->AddComponent<Text>();
                t->text = "42%";
                t->fontSize = 14;
                rt->setSizeDelta({60, 20});
                graphics.push_back(t);
            } else {
                auto* img = go->AddComponent<UIImage>();
                // i % 3 is taken first, so red cycles through 0, 0.5 and 1.
                img->setColor({i % 3 / 2.0f, 0.5f, 1, 1});
                graphics.push_back(img);
            }
        }
        // The first build happens here, so that the timed loops start from a canvas already built
        // once; otherwise the first pass with nothing marked would carry that work.
        canvas->build();
    }
};

void BM_Canvas2000AllRebuilt(benchmark::State& state) {
    CanvasScene s;
    for (auto _ : state) {
        // Marking is inside the timed loop and counts as part of the frame's cost.
        for (Graphic* g : s.graphics) g->SetVerticesDirty();
        benchmark::DoNotOptimize(s.canvas->build().vertices.data());
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Canvas2000AllRebuilt)->Unit(benchmark::kMicrosecond);

void BM_Canvas2000OnePercentDirty(benchmark::State& state) {
    CanvasScene s;
    size_t next = 0;
    for (auto _ : state) {
        // 20 of 2,000 graphics a frame. 97 shares no factor with 2,000, so 100 frames touch each
        // graphic once before the walk repeats: 0, 97, 194 and so on, with step 21 wrapping to 37.
        // Each frame hits exactly one text and 19 images, the same mix as the whole canvas;
        // another step could lose that.
        for (int k = 0; k < 20; ++k) s.graphics[(next++ * 97) % s.graphics.size()]->SetVerticesDirty();
        benchmark::DoNotOptimize(s.canvas->build().vertices.data());
    }
    // Counts the graphics on the canvas, not the 20 rebuilt, so the rates of the three canvas
    // benchmarks compare directly.
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Canvas2000OnePercentDirty)->Unit(benchmark::kMicrosecond);

void BM_Canvas2000NoneDirty(benchmark::State& state) {
    CanvasScene s;
    for (auto _ : state) benchmark::DoNotOptimize(s.canvas->build().vertices.data());
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Canvas2000NoneDirty)->Unit(benchmark::kMicrosecond);

std::string tenThousandGlyphs() {
    // 50 glyphs a sentence (spaces draw nothing and are not counted).
    const std::string latin = "Boilers keep the frozen harbour warm through night ";  // 43 glyphs
    const std::string chinese = "资源更新失败请检查";                                 // 9 glyphs
    std::string s;
    int glyphs = 0;
    // A full round adds 52 glyphs, so 192 rounds give 9,984. The Latin part is then added once
    // more without a check, the Chinese no longer fits, and the text ends at 10,027.
    while (glyphs < 10000) {
        s += latin;
        glyphs += 43;
        if (glyphs + 9 <= 10000) {
            s += chinese + " ";
            glyphs += 9;
        }
    }
    return s;
}

void BM_TextLayout10kGlyphs(benchmark::State& state) {
    Engine engine;
    auto font = Font::defaultFont();
    if (!font) {
        // Has to leave before the loop, as the layout below needs the font.
        state.SkipWithError("no UI font");
        return;
    }
    const std::string text = tenThousandGlyphs();
    TextGenerator gen;
    VertexHelper vh;
    TextSettings settings;
    settings.fontSize = 20;
    int glyphs = 0;
    for (auto _ : state) {
        // Each pass starts from an empty helper, so one frame's vertices don't pile up on the last
        // one's.
        vh.Clear();
        // The count comes from the layout itself and feeds only the counter and the item rate; the
        // row in main() compares the time of whole passes.
        glyphs = gen.Populate(font.get(), text, settings, {0, 0, 1000, 20000}, vh).glyphs;
        benchmark::DoNotOptimize(vh.currentVertCount());
    }
    state.counters["glyphs"] = glyphs;
    state.SetItemsProcessed(state.iterations() * glyphs);
}
BENCHMARK(BM_TextLayout10kGlyphs)->Unit(benchmark::kMicrosecond);

// Floor: shaping alone, no fallback, breaking, atlas or quads.
void BM_BaselineHarfBuzzShape10kGlyphs(benchmark::State& state) {
    const std::string text = tenThousandGlyphs();
    hb_blob_t* blob = hb_blob_create_from_file(Font::kDefaultPrimary);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_ot_font_set_funcs(font);
    // The size matches fontSize = 20 in the text layout, in units of 1/64 pixel: 1,280.
    hb_font_set_scale(font, 20 * 64, 20 * 64);
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        hb_buffer_reset(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
        // The reset above also drops direction, script and language, and hb_shape needs a
        // direction. The guess takes the script from the first letter that has one, so the mixed
        // text is shaped as a single Latin run.
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_length(buffer));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
    // Each object holds a reference to the one it was made from, so a release here frees nothing
    // still in use.
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}
BENCHMARK(BM_BaselineHarfBuzzShape10kGlyphs)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Results are looked up by name: the strings below must match the functions registered with
    // BENCHMARK. Seconds times 1e6 give the microseconds of the rows.
    const benchreport::GoogleBenchmarks runs(argc, argv);
    const double all = runs.seconds("BM_Canvas2000AllRebuilt") * 1e6;
    benchreport::row("canvas of 2,000 graphics, 1 % dirty vs all rebuilt",
                     runs.seconds("BM_Canvas2000OnePercentDirty") * 1e6, all, "us");
    benchreport::row("canvas of 2,000 graphics, none dirty vs all rebuilt",
                     runs.seconds("BM_Canvas2000NoneDirty") * 1e6, all, "us");
    benchreport::row("text layout of 10,000 glyphs vs HarfBuzz shaping alone",
                     runs.seconds("BM_TextLayout10kGlyphs") * 1e6,
                     runs.seconds("BM_BaselineHarfBuzzShape10kGlyphs") * 1e6, "us");
    return 0;
}
