/*
 * Steps a light and snow controller through half-second frames and checks the alpha, enabled flag
 * and active flag of the sprites handed to it. Day and building snow calls start fades or a
 * delayed hide, and running frames carries them on, so the expected values depend on how many
 * frames pass between calls.
 */
#include "city/LightAndSnowEffectCtrl.h"

#include "engine/core/GameObject.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class LightSnowTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        // At this step a 4 s fade takes eight frames, so one frame moves alpha by 0.125.
        startEngine({.step = 0.5});
        ctrl = GameObject::Create("Lights")->AddComponent<LightAndSnowEffectCtrl>();
    }
    SpriteRenderer* sprite(const char* name, Color c = Color::white()) {
        auto* r = GameObject::Create(name)->AddComponent<SpriteRenderer>();
        r->color = c;
        return r;
    }
    LightAndSnowEffectCtrl* ctrl = nullptr;
};

TEST_F(LightSnowTest, NightFadeKeepsColourAndDropsDestroyedLights) {
    auto* red = sprite("Red", {1, 0, 0, 1});
    auto* blue = sprite("Blue", {0, 0, 1, 1});
    auto* gone = sprite("Gone");
    ctrl->AddRoadLight(red);
    // Registering the same sprite again must not count twice: four calls with three distinct
    // sprites give 3.
    ctrl->AddRoadLight(red);
    ctrl->AddRoadLight(blue);
    ctrl->AddRoadLight(gone);
    EXPECT_EQ(ctrl->lightCount(), 3u);
    DestroyImmediate(gone->gameObject());
    ctrl->SetDay(false);
    frames(4);  // 2 s of the 4 s fade
    EXPECT_EQ(ctrl->lightCount(), 2u);
    EXPECT_FLOAT_EQ(red->color.a, 0.5f);
    EXPECT_FLOAT_EQ(blue->color.a, 0.5f);
    EXPECT_EQ(red->color.r, 1);
    EXPECT_EQ(blue->color.b, 1);
    // Twelve frames in total make 6 s, which is 2 s past the end of the fade, so an alpha that
    // kept rising would show here.
    frames(8);
    EXPECT_FLOAT_EQ(red->color.a, 1.0f) << "holds the end value";
}

TEST_F(LightSnowTest, DayFadesOutThenHidesLights) {
    auto* light = sprite("Light");
    ctrl->AddRoadLight(light);
    ctrl->SetDay(true);
    frames(2);
    EXPECT_FLOAT_EQ(light->color.a, 0.75f);
    EXPECT_TRUE(light->gameObject()->activeSelf());
    // Nine frames in total make 4.5 s, one frame past the end of the 4 s fade.
    frames(7);
    EXPECT_FALSE(light->gameObject()->activeSelf()) << "CloseLight runs when the fade ends";
    ctrl->SetDay(false);
    // No frame has run since SetDay(false), so the call itself must make the object active again.
    EXPECT_TRUE(light->gameObject()->activeSelf());
}

TEST_F(LightSnowTest, ASecondSwitchToDayKeepsTheFirstHide) {
    auto* light = sprite("Light");
    ctrl->AddRoadLight(light);
    ctrl->SetDay(true);
    frames(1);
    ctrl->SetDay(true);  // at 0.5 s
    frames(7);           // 4.0 s after the first
    EXPECT_FALSE(light->gameObject()->activeSelf());
    ctrl->SetDay(false);
    frames(1);  // the second hide, due at 4.5 s, was withdrawn by the night
    EXPECT_TRUE(light->gameObject()->activeSelf());
}

TEST_F(LightSnowTest, ShortDayWithdrawsThePendingHide) {
    auto* light = sprite("Light");
    ctrl->AddRoadLight(light);
    ctrl->SetDay(true);
    frames(2);
    ctrl->SetDay(false);
    // Night began at 1 s, so its fade ends at 5 s. Running on to 6 s also passes 4 s, when the
    // withdrawn hide was due.
    frames(10);
    EXPECT_TRUE(light->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(light->color.a, 1.0f);
}

TEST_F(LightSnowTest, FadedMeltLightsTheBuildingAfterTheNightFade) {
    auto* light = sprite("BLight");
    auto* snow = sprite("BSnow");
    ctrl->AddBuildRenders(5, light, snow);
    ctrl->AddBuildRenders(5, light, snow);
    EXPECT_EQ(ctrl->lightCount(), 1u);
    ctrl->SetBuildingSnow(5, true, false);  // instant snow-in
    EXPECT_FALSE(light->enabled());
    EXPECT_EQ(snow->color, Color::white());
    EXPECT_EQ(light->color.a, 0);

    ctrl->SetDay(false);
    frames(8);                              // night fade done: lights at 1
    ctrl->SetBuildingSnow(5, false, true);  // faded melt
    EXPECT_TRUE(light->enabled());
    // Halfway through the melt the snow has gone from 1 to 0.5, while the light climbs from 0 to
    // 0.5 although it stood at 1 before.
    frames(4);  // 2 s
    EXPECT_FLOAT_EQ(snow->color.a, 0.5f);
    EXPECT_FLOAT_EQ(light->color.a, 0.5f) << "the melt overwrites the night fade";
    frames(4);
    EXPECT_FLOAT_EQ(snow->color.a, 0.0f);
    EXPECT_FLOAT_EQ(light->color.a, 1.0f) << "after 4 s the night fade alone decides";
}

TEST_F(LightSnowTest, UnknownOrUnchangedSnowCalls) {
    ctrl->SetBuildingSnow(9, true, true);  // unregistered: nothing
    auto* light = sprite("L");
    // The starting alpha of 0.3 shows that the call below sets the snow to neither 0 nor 1.
    auto* snow = sprite("S", {1, 1, 1, 0.3f});
    ctrl->AddBuildRenders(1, light, snow);
    light->setEnabled(false);
    ctrl->SetBuildingSnow(1, false, true);  // already clear: only the light is drawn again
    EXPECT_TRUE(light->enabled());
    EXPECT_FLOAT_EQ(snow->color.a, 0.3f);
}

}  // namespace
