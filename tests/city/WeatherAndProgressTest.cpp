/*
 * Checks weather overlays, flake layers, screen effects and the progress bars above buildings by
 * setting levels or records and then stepping time. WeatherState passes its levels on to a
 * ScreenEffect, which eases images towards per-level values; flake layers fade and move on their
 * own. A bar record computes its level from elapsed time and, when it has a widget, writes the
 * fill and blink to it. Some bar tests call Step on a bare record to choose the exact time, while
 * the others go through engine frames or the owning controller.
 */
#include "city/BuildingTopProgressCtrl.h"
#include "city/FlakesEffect.h"
#include "city/FlakesMoveEffect.h"
#include "city/ScreenEffect.h"
#include "city/ScreenRain.h"
#include "city/TopProgressCtrl.h"
#include "city/WeatherState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class WeatherTest : public testsupport::EngineTest {};

TEST_F(WeatherTest, NightOverlayJumpsWithLongFrames) {
    startEngine({.step = 0.5});
    auto* w = GameObject::Create("Weather")->AddComponent<WeatherState>();
    auto* img = GameObject::Create("Night")->AddComponent<UIImage>();
    w->imageNight = img;
    w->imageNightColor[2] = {0.1f, 0.1f, 0.3f, 0.6f};
    w->DayState = 3;
    auto* fx = GameObject::Create("Screen")->AddComponent<ScreenEffect>();
    w->ScreenEffect = fx;
    w->FogLevel = 2;
    w->ScreenIceLevel = 3;
    w->SnowParticleLevel = 1;
    // One frame must both finish the overlay colour and hand the three levels to the effect.
    // DayState 3 selects colour entry 2, and the comparison is made in 8-bit steps, so a tiny
    // float remainder does not matter.
    frames(1);
    EXPECT_EQ(img->color().toColor32(), w->imageNightColor[2].toColor32());
    EXPECT_EQ(fx->fogLevel, 2);
    EXPECT_EQ(fx->iceLevel, 3);
    EXPECT_EQ(fx->snowLevel, 1);
}

TEST_F(WeatherTest, ThreeFlakeLayersLeaveTwo) {
    auto* w = GameObject::Create("Weather")->AddComponent<WeatherState>();
    GameObject* layers[3];
    for (int i = 0; i < 3; ++i) {
        layers[i] = GameObject::Create("Flakes" + std::to_string(i));
        layers[i]->AddComponent<CanvasGroup>();
        layers[i]->AddComponent<FlakesEffect>();
    }
    // The handle turns false once its object is destroyed. The raw pointer in layers[0] cannot
    // tell, and must not be used after the third SetFlakes call.
    Handle<GameObject> first = layers[0];
    w->SetFlakes(1, layers[0]);
    w->SetFlakes(2, layers[1]);
    // Each call moves the shown layer to the hidden place and destroys the one that was hidden
    // there. Layer 0 is thus shown, then hidden, then gone, without a frame being run.
    w->SetFlakes(3, layers[2]);
    EXPECT_FALSE(first) << "the first is destroyed by the third call";
    EXPECT_EQ(w->flakesShow.get(), layers[2]->GetComponent<FlakesEffect>());
    EXPECT_EQ(w->flakesHide.get(), layers[1]->GetComponent<FlakesEffect>());
    EXPECT_FALSE(w->flakesHide->IsShow);
    EXPECT_EQ(layers[2]->transform()->parent(), w->transform());
    EXPECT_EQ(w->FlakesLevel, 3);
}

TEST_F(WeatherTest, FlakesFadeInAndOut) {
    startEngine({.step = 1});
    auto* go = GameObject::Create("Flakes");
    go->AddComponent<CanvasGroup>();
    auto* f = go->AddComponent<FlakesEffect>();
    // Opacity moves by 0.2 per second. Four frames would reach 0.8, but this limit holds it at
    // 0.5; two frames of hiding then bring it down to 0.1.
    f->maxAplha = 0.5f;
    frames(1);
    EXPECT_FLOAT_EQ(f->opacity(), 0.2f);
    frames(3);
    EXPECT_FLOAT_EQ(f->opacity(), 0.5f);
    f->IsShow = false;
    frames(2);
    EXPECT_FLOAT_EQ(f->opacity(), 0.1f);
    frames(1);
    EXPECT_FLOAT_EQ(f->opacity(), 0.0f) << "below 0.05 snaps to 0";
}

TEST_F(WeatherTest, FlakeBandWrapsInTheSameFrame) {
    startEngine({.step = 0.01});
    auto* m = GameObject::Create("Mover")->AddComponent<FlakesMoveEffect>();
    auto* band = GameObject::Create("Band");
    band->transform()->setLocalPosition({4090, 7, 0});
    m->MoveItem1 = band->transform();
    frames(1);
    EXPECT_FLOAT_EQ(band->transform()->localPosition().x, -4097.1f);
    // The wrap places the band anew instead of only shifting x: the starting y of 7 becomes 0.
    EXPECT_EQ(band->transform()->localPosition().y, 0);
}

TEST_F(WeatherTest, ScreenEffectLevelsOutOfRangeFreeze) {
    startEngine({.step = 0.5});
    auto* fx = GameObject::Create("Screen")->AddComponent<ScreenEffect>();
    auto* ice = GameObject::Create("Ice")->AddComponent<UIImage>();
    auto* fog = GameObject::Create("Fog")->AddComponent<UIImage>();
    auto mat = std::make_shared<Material>(Shader::Find("UI/Default"));
    // Both values start at 0, so one half-second frame, which covers half the remaining distance,
    // lands on half the target: 0.8 gives 0.4 and 0.6 gives 0.3.
    mat->SetFloat("_RefractionIntensity", 0);
    mat->SetFloat("_Aplha", 0);
    ice->setMaterial(mat);
    fx->iceImage = ice;
    fx->fogImage = fog;
    fog->setColor({1, 1, 1, 0});
    fx->IceLevelPrarms[1] = {0.8f, 0.6f};
    fx->FogLevelPrarms[1].alpha = 1;
    auto* big = GameObject::Create("Big");
    auto* little = GameObject::Create("Little");
    fx->snowBig = big;
    fx->snowLittle = little;
    fx->iceLevel = 1;
    // Snow level 2 turns the big emitter on and the little one off.
    fx->snowLevel = 2;
    frames(1);
    EXPECT_FLOAT_EQ(mat->GetFloat("_RefractionIntensity"), 0.4f);
    EXPECT_FLOAT_EQ(mat->GetFloat("_Aplha"), 0.3f);
    EXPECT_FLOAT_EQ(fog->color().a, 0.5f);
    EXPECT_TRUE(big->activeSelf());
    EXPECT_FALSE(little->activeSelf());
    // Neither level has an entry to ease to, so ice and snow keep their last state while the fog
    // goes on from 0.5 to 0.75.
    fx->iceLevel = 5;
    fx->snowLevel = 3;
    frames(1);
    EXPECT_FLOAT_EQ(mat->GetFloat("_RefractionIntensity"), 0.4f) << "ice frozen";
    EXPECT_FLOAT_EQ(fog->color().a, 0.75f) << "fog still eases";
    EXPECT_TRUE(big->activeSelf());
    // Only the field is cleared. The object still exists, so its active flag can be read through
    // the local pointer below.
    fx->snowBig = nullptr;
    fx->snowLevel = 0;
    frames(1);
    EXPECT_TRUE(little->activeSelf() == false && big->activeSelf()) << "one emitter missing: nothing";
}

TEST_F(WeatherTest, OverlaysFadedOutAreNotDrawn) {
    startEngine({.step = 0.5});
    auto* canvas = GameObject::Create("UI")->AddComponent<Canvas>();
    auto* fx = GameObject::Create("Screen")->AddComponent<ScreenEffect>();
    auto* ice = GameObject::Create("Ice")->AddComponent<UIImage>();
    auto* fog = GameObject::Create("Fog")->AddComponent<UIImage>();
    // The images must be under the canvas to reach its draw list, which is inspected below.
    ice->transform()->SetParent(canvas->transform(), false);
    fog->transform()->SetParent(canvas->transform(), false);
    auto mat = std::make_shared<Material>(Shader::Find("UI/Default"));
    mat->SetFloat("_Aplha", 0);
    ice->setMaterial(mat);
    fog->setColor({1, 1, 1, 0});
    fx->iceImage = ice;
    fx->fogImage = fog;
    fx->iceLevel = 0;
    fx->fogLevel = 0;
    fx->IceLevelPrarms[0] = {0, 0};
    fx->IceLevelPrarms[1] = {0.4f, 0.4f};
    fx->FogLevelPrarms[0].alpha = 0;
    fx->FogLevelPrarms[1].alpha = 0.3f;
    frames(1);
    EXPECT_TRUE(ice->cull && fog->cull);
    EXPECT_TRUE(canvas->drawList().batches.empty()) << "both overlays off: nothing drawn";
    fx->iceLevel = fx->fogLevel = 1;
    frames(1);
    EXPECT_FALSE(ice->cull || fog->cull);
    // Two image quads of four vertices each.
    EXPECT_EQ(canvas->drawList().vertices.size(), 8u);
    // Easing halves the opacity each frame: 0.15 is under half an 8-bit
    // step after seven frames.
    fx->iceLevel = fx->fogLevel = 0;
    // The ice started from 0.2 and the fog from 0.15. After six halvings they are about 0.0031 and
    // 0.0023, still above half an 8-bit step (about 0.0020); the seventh gives 0.0016 and 0.0012,
    // and both are culled.
    frames(6);
    EXPECT_FALSE(ice->cull || fog->cull);
    frames(1);
    EXPECT_TRUE(ice->cull && fog->cull);
}

TEST_F(WeatherTest, RainWithoutFingerIsOffScreenAndTempSizes) {
    auto* rain = GameObject::Create("Cam")->AddComponent<ScreenRain>();
    frames(1);
    EXPECT_EQ(rain->wipeScreenPosition(), (Vector2{-9000, -9000}));
    EXPECT_EQ(ScreenRain::smallSize(1080), 360);
    EXPECT_EQ(ScreenRain::smallSize(1920), 640);
    EXPECT_EQ(ScreenRain::smallSize(1000), 333);
    // The result is a third of the input. For 2, whole-number division would give 0, an empty
    // size, so 1 is expected.
    EXPECT_EQ(ScreenRain::smallSize(2), 1);
}

// A point on the draining bar: the time, the fill shown then, and whether the bar blinks.
struct BarCase {
    float at;
    float fill;
    bool blinking;
};

TEST(TopProgressCtrlTest, DrainTable) {
    // 50 of 100 used at 1 per second, stepped without a widget.
    const BarCase cases[] = {
        {1, 0.49f, false}, {25, 0.25f, false}, {40.5f, 0.1f, true}, {49.5f, 0.1f, true}, {49.95f, 0.0005f, false}};
    for (const auto& c : cases) {
        TopProgressCtrl rec;
        rec.data1 = {50, 100, 1};
        // Set 0.1 s early, so that the step below lands on the time of the row.
        rec.time = c.at - 0.1f;
        rec.Step(0.1f);
        EXPECT_EQ(rec.blinking1(), c.blinking) << c.at;
        // Level is (50 - time) / 100. At 40.5 it is 0.095, under 0.1, so the bar blinks and is
        // shown at 0.1; at 49.95 only 0.0005 is left, which counts as empty and no longer blinks.
        // With no widget to read, the 0.1 floor is applied here.
        EXPECT_NEAR(std::max(rec.data1.Level(rec.time), c.blinking ? 0.1f : 0.0f), c.fill, 1e-3f) << c.at;
    }
    ResData empty{5, 0, 1};
    EXPECT_EQ(empty.Level(0), 0) << "no full value: empty, not a division by zero";
}

class ProgressTest : public testsupport::EngineTest {};

TEST_F(ProgressTest, FillUpThenDrainAndBlink) {
    startEngine({.step = 0.1});
    auto* host = GameObject::Create("Bars");
    auto* ctrl = host->AddComponent<BuildingTopProgressCtrl>();
    // A one-bar widget made in code: the template path is tested by the scene.
    auto* widget = GameObject::Create("Widget");
    auto* tp = widget->AddComponent<TopProcess>();
    auto* icon = GameObject::Create("Icon")->AddComponent<UIImage>();
    auto* value = GameObject::Create("Value")->AddComponent<UIImage>();
    tp->icons.push_back(icon);
    tp->values.push_back(value);
    ctrl->SetData1(1, 0, 50, 100, 1);  // no template: a record without a widget, logged
    EXPECT_TRUE(expectedError("no bar widget template set"));
    ctrl->SetPos(99, {1, 2, 3});  // no record: nothing
    // A record built by hand and tied to the widget, so that time can be set directly. The
    // controller above takes no part from here on.
    TopProgressCtrl rec;
    rec.ui = tp;
    rec.data1 = {50, 100, 1};
    rec.playProcessAinm = true;
    value->setFillAmount(0);
    // Each step adds 0.1, so the fifth reaches 0.5, the level to fill to. The cap of 20 ends the
    // loop if the fill-up never finishes.
    int fillFrames = 0;
    while (rec.playProcessAinm && fillFrames < 20) rec.Step(0.1f), ++fillFrames;
    EXPECT_EQ(fillFrames, 5) << "rises one bar per second until within 0.05";
    rec.Step(0.1f);
    // Time also ran during the five fill-up steps: after six steps it is 0.6, and (50 - 0.6) / 100
    // is 0.494.
    EXPECT_NEAR(value->fillAmount(), 0.494f, 1e-3f);
    rec.time = 40.9f;
    rec.Step(0.1f);
    EXPECT_TRUE(rec.blinking1());
    EXPECT_FLOAT_EQ(value->fillAmount(), 0.1f);
    // The blink clock starts at 0 going down, turns at once and rises.
    EXPECT_NEAR(rec.blinkAlpha(), -0.12f, 1e-6f);
    // The blink value changes by 1.2 per second: 0.5 s adds 0.6 to -0.12, giving 0.48.
    rec.Step(0.5f);
    EXPECT_NEAR(rec.blinkAlpha(), 0.48f, 1e-4f);
    EXPECT_NEAR(value->color().a, 0.48f, 1e-4f);
    rec.time = 49.95f;
    // This step passes 50 s, when nothing is left. The blink must end and restore white, or the
    // bar would keep the alpha of 0.48.
    rec.Step(0.1f);
    EXPECT_FALSE(rec.blinking1());
    EXPECT_EQ(value->color(), Color::white());
}

TEST_F(ProgressTest, ASecondReportKeepsTheWidgetAndItsFirstIcon) {
    auto* ctrl = GameObject::Create("Bars")->AddComponent<BuildingTopProgressCtrl>();
    std::string error;
    // The icons and values lists refer to children by name, so the names here must match those of
    // the child objects.
    ctrl->prefeabProcess1 = ObjectTemplate::Parse(R"({"name": "Bar",
        "components": [{"type": "TopProcess", "fields": {"icons": ["Icon"], "values": ["Fill"]}}],
        "children": [{"name": "Icon", "components": [{"type": "Engine.UI.Image"}]},
                     {"name": "Fill", "components": [{"type": "Engine.UI.Image"}]}]})",
                                                  error);
    ASSERT_TRUE(ctrl->prefeabProcess1) << error;
    auto coal = Sprite::Create(nullptr, {0, 0, 4, 4});
    auto wood = Sprite::Create(nullptr, {0, 0, 4, 4});
    // Indexed by the resource type, the second argument of SetData1: 0 is coal and 1 is wood.
    ctrl->resTypeSprites = {coal, wood};
    ctrl->SetData1(7, 0, 50, 100, 1);
    ASSERT_TRUE(ctrl->recordOf(7));
    TopProcess* widget = ctrl->recordOf(7)->ui.get();
    ASSERT_TRUE(widget);
    EXPECT_EQ(widget->icon(0)->sprite(), coal);
    // Lets the fill-up get under way, so that the 0 expected after the second report shows a
    // restart.
    frames(3);
    ctrl->SetData1(7, 1, 80, 100, 1);
    EXPECT_EQ(ctrl->recordOf(7)->ui.get(), widget);
    EXPECT_EQ(widget->icon(0)->sprite(), coal);  // the record's icon stays
    EXPECT_EQ(ctrl->recordOf(7)->data1.resValue, 80);
    EXPECT_EQ(widget->value(0)->fillAmount(), 0);  // the fill-up starts over
    // A single child shows that the second report created no further widget.
    EXPECT_EQ(ctrl->transform()->childCount(), 1);
}

}  // namespace
