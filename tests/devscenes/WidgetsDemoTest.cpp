// The widgets demo scene as the player runs it, with its input file: every
// widget and effect of ui/ is in it, its scene data fits, and the wiring that
// only scene data makes (the long-press calls, the lamps' references) works.
#include <set>

#include <gtest/gtest.h>

#include "devscenes/WidgetsDemo.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/InputFeed.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/support/EngineFixture.h"
#include "ui/ResFlyAni.h"

using namespace engine;

namespace {

class WidgetsDemoTest : public testsupport::EngineTest {};

void collect(Transform* t, std::set<std::string>& names) {
    for (Component* c : t->gameObject()->components())
        if (const ClassInfo* info = c->classInfo()) names.insert(info->name);
    for (Transform* child : t->children()) collect(child, names);
}

TEST_F(WidgetsDemoTest, ShowsEveryWidgetWiredFromItsSceneData) {
    startEngine({.step = 1.0 / 60});
    engine().screen().width = 1080;
    engine().screen().height = 1920;
    std::string error;
    auto input = InputFeed::load(testsupport::sourceDir() + "/app/scenes/widgets-input.txt", error);
    ASSERT_TRUE(input) << error;
    engine().setInputFeed(std::move(*input));
    ASSERT_TRUE(engine().loadScene("widgets"));
    frames(1);
    EXPECT_EQ(log_.count(LogLevel::Warning, "scene data"), 0u);
    EXPECT_EQ(log_.count(LogLevel::Warning, "ui event"), 0u);

    std::set<std::string> present;
    for (const char* root : {"Widgets", "World"}) {
        GameObject* go = GameObject::Find(root);
        ASSERT_TRUE(go) << root;
        collect(go->transform(), present);
    }
    for (const char* type :
         {"ImageAnimation", "ImageText",       "TextCombin",        "CircleImage",        "Gradient",
          "BtnScaleEffect", "ClickEffect",     "ActiveScaleEffect", "ScaleEffect",        "TopBubbleEffect",
          "ShakeEffect",    "CamShakeEffect",  "CanvasGroupEffect", "ColorChangerEffect", "DestCenterEffect",
          "UIMoveEffect",   "FollowTransform", "JiSuEffect",        "FaceCartoon",        "AnimLoopPlay",
          "FlowActive",     "ParticleDestroy", "SZUIRenderQueue"})
        EXPECT_TRUE(present.count(type)) << type << " is not in the demo";

    auto* demo = GameObject::Find("Widgets")->GetComponent<WidgetsDemo>();
    auto* star = GameObject::Find("World/FlowStar")->GetComponent<SpriteRenderer>();
    std::set<bool> starShown;
    bool coinFlown = false;
    for (int f = 2; f <= 180; ++f) {
        frames(1);
        starShown.insert(star->enabled());
        // The coins are made and sent off by the demo at run time.
        if (GameObject* coin = GameObject::Find("World/Coin")) coinFlown = coinFlown || coin->GetComponent<ResFlyAni>();
    }
    // Held from frame 40 to 100 with a call every 0.1 s.
    EXPECT_GE(demo->longPresses(), 8);
    EXPECT_EQ(starShown.size(), 2u);  // the lamps turn the star on and off
    EXPECT_TRUE(coinFlown);
    EXPECT_EQ(log_.count(LogLevel::Warning, ""), 0u);
}

}  // namespace
