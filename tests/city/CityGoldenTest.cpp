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
    for (size_t i = 0; i < buildings.size(); ++i)
        heat->SetHeatData(int(i), 2, 0, 0, int(i % 4) + 1, 1, buildings[i]);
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
