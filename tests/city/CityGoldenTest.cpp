// Small city pictures through the real renderer: the heat tints with the
// depth order of overlapping sprites, and the rain pass over them.
#include "city/GameFuncs.h"
#include "city/HeatEnergyPicture.h"
#include "city/ScreenRain.h"
#include "engine/input/InputFeed.h"
#include "tests/render/RenderTestSupport.h"

#include <algorithm>

using namespace engine;
using namespace rendertest;

namespace {

class CityGoldenTest : public RenderTest {
protected:
    // A 3 x 3 block of "buildings": overlapping squares placed on cell
    // centres, nearer (lower) ones at smaller Z so they draw on top.
    void buildBlock() {
        const Color32 wall{210, 220, 232, 255};
        auto tex = solidTexture(4, 4, wall);
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 3; ++y) {
                Vector3 p = GameFuncs::GetU3DPos(x + 0.5f, y + 0.5f);
                p.x -= 5.2f;
                p.z = p.y / 10;
                auto* s = makeSprite("b" + std::to_string(x) + std::to_string(y), tex, p, Color::white(), 2.2f);
                buildings.push_back(s);
            }
    }
    std::vector<SpriteRenderer*> buildings;
};

TEST_F(CityGoldenTest, HeatTintsInDepthOrder) {
    makeCamera(3.2f, {0, 0, -10}, {0.55f, 0.62f, 0.72f, 1});
    buildBlock();
    auto* heat = engine().createObject("Heat")->AddComponent<GameWork::HeatEnergyPicture>();
    heat->buildingColors = {{1, 0.55f, 0.45f, 1}, {1, 0.8f, 0.5f, 1}, {0.95f, 0.95f, 0.7f, 1}, {0.55f, 0.7f, 1, 1}};
    for (size_t i = 0; i < buildings.size(); ++i) heat->SetHeatData(int(i), 2, 0, 0, int(i % 4) + 1, 1, buildings[i]);
    heat->Open();
    frames(1);
    EXPECT_TRUE(matchesGolden(renderer().ReadImage(nullptr), "city_heat_tints"));
}

TEST_F(CityGoldenTest, RainPassOverTheBlock) {
    Camera* cam = makeCamera(3.2f, {0, 0, -10}, {0.55f, 0.62f, 0.72f, 1});
    buildBlock();
    auto* rain = cam->gameObject()->AddComponent<ScreenRain>();
    rain->wipe = true;
    frames(3);
    EXPECT_TRUE(rain->enabled()) << "the shader compiled and is supported";
    EXPECT_FALSE(log_.contains(LogLevel::Error, "ScreenRain"));
    EXPECT_TRUE(rain->hasWipeTextures());
    EXPECT_TRUE(matchesGolden(renderer().ReadImage(nullptr), "city_rain", {.channel = 10, .differing = 0.02}));
    // Losing the canvases remakes them black.
    RenderTexture::LoseAllContents();
    frames(1);
    EXPECT_FALSE(rain->wipeCanvas()->contentsLost());
    rain->wipe = false;
    frames(1);
    EXPECT_FALSE(rain->hasWipeTextures());
    EXPECT_FALSE(rain->material()->IsKeywordEnabled("WIPE"));
}

TEST_F(CityGoldenTest, WipePassesRunOnlyUntilTheGlassHasMistedOver) {
    Camera* cam = makeCamera(3.2f, {0, 0, -10}, {0.55f, 0.62f, 0.72f, 1});
    buildBlock();
    auto* rain = cam->gameObject()->AddComponent<ScreenRain>();
    rain->wipeSizeY = 0.05f;  // mists over in two frames
    std::string error;
    auto feed = InputFeed::parse("3 mouse down 0 48 64\n5 mouse up 0 48 64\n", "feed", error);
    ASSERT_TRUE(feed) << error;
    engine().setInputFeed(std::move(feed));
    std::vector<int> calls;
    for (int i = 0; i < 10; ++i) {
        frames(1);
        calls.push_back(renderer().stats().drawCalls);
    }
    // Frame 1 has clear glass; frames 3 and 4 wipe; the stroke then mists
    // over, and only then do the four wipe draws stop.
    const int quiet = calls[0];
    EXPECT_EQ(calls[2], quiet + 4);
    EXPECT_EQ(calls[5], quiet + 4);
    EXPECT_EQ(calls[9], quiet);
    const Image canvas = renderer().ReadImage(rain->wipeCanvas().get());
    EXPECT_TRUE(std::all_of(canvas.pixels.begin(), canvas.pixels.end(), [](Color32 c) { return c.r == 0; }))
        << "the glass had misted over completely when the passes stopped";
}

TEST_F(CityGoldenTest, RainStartingAgainKeepsItsWipeTargetsAndClearsThem) {
    Camera* cam = makeCamera(3.2f, {0, 0, -10}, {0.55f, 0.62f, 0.72f, 1});
    buildBlock();
    auto* rain = cam->gameObject()->AddComponent<ScreenRain>();
    std::string error;
    auto feed = InputFeed::parse("2 mouse down 0 48 64\n4 mouse up 0 48 64\n", "feed", error);
    ASSERT_TRUE(feed) << error;
    engine().setInputFeed(std::move(feed));
    frames(3);
    const RenderTexture* canvas = rain->wipeCanvas().get();
    auto black = [](const Image& img) {
        return std::all_of(img.pixels.begin(), img.pixels.end(), [](Color32 c) { return c.r == 0; });
    };
    ASSERT_FALSE(black(renderer().ReadImage(rain->wipeCanvas().get()))) << "the stroke wiped the glass";
    rain->setEnabled(false);
    frames(2);
    EXPECT_TRUE(rain->hasWipeTextures());
    rain->setEnabled(true);
    frames(1);
    EXPECT_EQ(rain->wipeCanvas().get(), canvas);
    EXPECT_TRUE(black(renderer().ReadImage(rain->wipeCanvas().get()))) << "rain starts on clear glass";
}

// A rain run over detailed ground: a finger stroke from frame 3 to 8 (from
// (30, 40) to (60, 90)), then the glass misting over again.
class RainChainTest : public CityGoldenTest {
public:
    ScreenRain* start(bool quick, bool stroke = true) {
        startEngine({});
        Renderer& r = renderer();
        r.setScreenSize(kW, kH);
        r.attach(engine());
        Camera* cam = makeCamera(3.2f, {0, 0, -10}, {0.55f, 0.62f, 0.72f, 1});
        auto checker = std::make_shared<Texture>(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                checker->raw()[y * 16 + x] = (x + y) % 2 ? Color32{40, 50, 76, 255} : Color32{230, 216, 180, 255};
        checker->filterMode = FilterMode::Point;
        checker->Apply();
        makeSprite("ground", checker, {0, 0, 1}, Color::white(), 2.2f);
        buildBlock();
        auto* rain = cam->gameObject()->AddComponent<ScreenRain>();
        rain->quickChain = quick;
        rain->wipeSizeY = 0.2f;  // the mist takes a sixth a frame
        std::string error;
        auto feed = InputFeed::parse(stroke ? "3 mouse down 0 30 40\n5 mouse move 50 70\n8 mouse up 0 60 90\n" : "",
                                     "feed", error);
        EXPECT_TRUE(feed) << error;
        engine().setInputFeed(std::move(feed));
        return rain;
    }
    std::vector<Image> shots(const std::vector<int>& at) {
        std::vector<Image> out;
        for (int f = 1; f <= at.back(); ++f) {
            frames(1);
            if (std::find(at.begin(), at.end(), f) != at.end()) out.push_back(renderer().ReadImage(nullptr));
        }
        return out;
    }
    static int worstDifference(const Image& a, const Image& b, int x0, int y0, int x1, int y1,
                               size_t* differing = nullptr) {
        int worst = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const Color32 p = a.pixels[size_t(y) * a.width + x], q = b.pixels[size_t(y) * b.width + x];
                const int d = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
                worst = std::max(worst, d);
                if (differing && d > Tolerance{}.channel) ++*differing;
            }
        return worst;
    }
};

TEST_F(RainChainTest, TheQuickChainDrawsTheDesignedPictures) {
    // Third-size wipe canvases and no wipe passes over black glass against
    // the chain as designed: before the stroke, during it, misting over, quiet.
    const std::vector<int> at = {2, 4, 7, 10, 12, 20};
    start(false);
    const std::vector<Image> designed = shots(at);
    start(true);
    const std::vector<Image> quick = shots(at);
    ASSERT_EQ(designed.size(), quick.size());
    for (size_t i = 0; i < at.size(); ++i) {
        size_t differing = 0;
        const int worst = worstDifference(designed[i], quick[i], 0, 0, kW, kH, &differing);
        EXPECT_LE(double(differing) / (kW * kH), Tolerance{}.differing)
            << "frame " << at[i] << ": " << differing << " pixels differ, worst by " << worst;
    }
}

TEST_F(RainChainTest, PassOrderWipeCanvasSizesAndAStrokeThatShows) {
    for (bool quick : {true, false}) {
        SCOPED_TRACE(quick ? "quick" : "designed");
        ScreenRain* rain = start(quick);
        frames(3);  // the finger went down at (30, 40)
        ASSERT_TRUE(rain->wipeCanvas());
        const int w = quick ? ScreenRain::smallSize(kW) : kW, h = quick ? ScreenRain::smallSize(kH) : kH;
        EXPECT_EQ(rain->wipeCanvas()->width(), w);
        EXPECT_EQ(rain->wipeCanvas()->height(), h);
        EXPECT_EQ(rain->wipeStroke()->width(), w);
        // Stroke (2), added to the canvas (3), misted a sixth into the second
        // canvas (4), copied back: in this order the canvas holds 1 - 1/6 under
        // the finger in the stroke's first frame.
        const Image canvas = renderer().ReadImage(rain->wipeCanvas().get());
        const Color32 under = canvas.pixels[size_t(40 * h / kH) * canvas.width + 30 * w / kW];
        EXPECT_NEAR(under.r, 255 * 5 / 6, 3);
        EXPECT_EQ(canvas.pixels[size_t(h - 2) * canvas.width + w - 2].r, 0);  // far from it
    }
    // The same frame with and without the stroke: the picture changes along it only.
    start(true, false);
    const Image dry = shots({7}).front();
    start(true);
    const Image wiped = shots({7}).front();
    size_t changed = 0;
    worstDifference(dry, wiped, 20, 30, 70, 100, &changed);
    EXPECT_GT(changed, 50u) << "where the finger passed, the glass is clear";
    EXPECT_EQ(worstDifference(dry, wiped, 80, 0, kW, 20), 0) << "far from it";
}

TEST_F(CityGoldenTest, RainWithoutItsShaderTurnsItselfOff) {
    Camera* cam = makeCamera(3.2f);
    buildBlock();
    auto* rain = cam->gameObject()->AddComponent<ScreenRain>();
    rain->material()->setShader(nullptr);  // as if the device had no such shader
    frames(1);
    EXPECT_FALSE(rain->enabled());
    EXPECT_TRUE(log_.contains("ScreenRain: shader \"Custom/ScreenRain\" is missing or unsupported"));
}

}  // namespace
