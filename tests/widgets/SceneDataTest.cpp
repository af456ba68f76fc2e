// Widget fields that scene data sets and that hold references: the
// long-press calls of BtnScaleEffect (driven through the input feed),
// FlowActive's objects and AnimLoopPlay's animators, each naming objects
// that come later in the same file.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/AnimLoopPlay.h"
#include "ui/BtnScaleEffect.h"
#include "ui/FlowActive.h"

using namespace engine;

namespace {

class PressCounter : public Behaviour {
public:
    std::vector<int64_t> frames;
    void Count() { frames.push_back(Time::frameCount()); }
    static void bindMembers(ClassBinder<PressCounter>& b) { b.method("Count", &PressCounter::Count); }
};

}  // namespace

NH_REGISTER_CLASS(PressCounter, "Test.PressCounter", Behaviour);

namespace {

class SceneDataTest : public widgettest::WidgetTest {
protected:
    std::vector<GameObject*> load(const std::string& text) {
        return engine().instantiateSceneData(nlohmann::json::parse(text));
    }
};

TEST_F(SceneDataTest, LongPressCallsWiredInSceneDataFireThroughTheInputFeed) {
    startEngine({.step = 0.03});
    screen(720, 1280);
    load(R"({"objects": [
      {"name": "Panel", "components": [{"type": "Engine.UI.Canvas"}], "children": [
        {"name": "Button", "components": [
          {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [200, 100]}},
          {"type": "Engine.UI.Image"},
          {"type": "BtnScaleEffect", "fields": {"interval": 0.1, "m_OnLongpress": [
            {"target": {"ref": "Panel/Counter"}, "method": "Count"},
            {"target": {"ref": "Panel/Counter"}, "method": "Count"}]}}]},
        {"name": "Counter", "active": false, "components": [{"type": "Test.PressCounter"}]}]}]})");
    GameObject* button = GameObject::Find("Panel/Button");
    ASSERT_TRUE(button);
    auto* btn = button->GetComponent<BtnScaleEffect>();
    ASSERT_EQ(btn->m_OnLongpress.persistent.size(), 2u);  // the inactive target resolved all the same
    Handle<GameObject> counterObject(btn->m_OnLongpress.persistent[0].target.get());
    ASSERT_TRUE(counterObject);
    counterObject->SetActive(true);
    auto* counter = counterObject->GetComponent<PressCounter>();
    // The binding reads back as what it was given.
    const Variant back = ClassDB::find("BtnScaleEffect")->findField("m_OnLongpress")->get(btn);
    EXPECT_EQ(nlohmann::json::parse(std::get<std::string>(back))[0],
              nlohmann::json::parse(R"({"target": {"ref": "Panel/Counter"}, "method": "Count"})"));

    // Held from frame 2 to frame 12: two firings, each calling both listeners.
    feed("2 touch 0 began 360 640\n12 touch 0 ended 360 640\n");
    frames(14);
    EXPECT_EQ(counter->frames, (std::vector<int64_t>{6, 6, 10, 10}));
    EXPECT_FALSE(btn->isPointDown);
}

TEST_F(SceneDataTest, EventCallsThatDoNotFitLeaveTheEventAsItWas) {
    load(R"({"objects": [{"name": "Button", "components": [{"type": "BtnScaleEffect", "fields":
      {"m_OnLongpress": [{"target": {"ref": "Button"}, "method": "Play"}]}}]}]})");
    auto* btn = GameObject::Find("Button")->GetComponent<BtnScaleEffect>();
    ASSERT_EQ(btn->m_OnLongpress.persistent.size(), 1u);
    const FieldInfo* field = ClassDB::find("BtnScaleEffect")->findField("m_OnLongpress");
    for (const char* bad : {R"([{"target": {"ref": "Nowhere"}, "method": "Play"}])",  // names no object
                            R"([{"target": {"ref": "Button"}}])",                     // no method
                            R"([{"target": "Button", "method": "Play"}])",            // a path is not a reference
                            R"({"oops")", "7"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(field->set(btn, Variant(std::string(bad))));
        EXPECT_EQ(btn->m_OnLongpress.persistent.size(), 1u);
    }
    EXPECT_TRUE(field->set(btn, Variant(StringList{})));  // [] clears the calls
    EXPECT_EQ(btn->m_OnLongpress.persistent.size(), 0u);

    // A reference buried deep in hostile scene data is refused, not searched for.
    const std::string deep = std::string(2000, '[') + R"({"ref": "Button"})" + std::string(2000, ']');
    load(R"({"objects": [{"name": "Deep", "components": [{"type": "BtnScaleEffect", "fields": {"m_OnLongpress": )" +
         deep + "}}]}]}");
    EXPECT_EQ(log_.count(LogLevel::Warning, "value of BtnScaleEffect.m_OnLongpress does not fit"), 1u);
    EXPECT_EQ(GameObject::Find("Deep")->GetComponent<BtnScaleEffect>()->m_OnLongpress.persistent.size(), 0u);
}

TEST_F(SceneDataTest, FlowActiveAndAnimLoopPlayReferToObjectsLaterInTheFile) {
    load(R"({"objects": [
      {"name": "Star", "components": [
        {"type": "Engine.SpriteRenderer"},
        {"type": "FlowActive", "fields": {"render": {"ref": "Star"}, "tragets": [{"ref": "Lamps/A"}, {"ref": "Lamps/B"}]}},
        {"type": "AnimLoopPlay", "fields": {"loopTime": 1000, "animList": [{"ref": "Lamps/A"}]}}]},
      {"name": "Lamps", "children": [
        {"name": "A", "components": [{"type": "Engine.Animator"}]},
        {"name": "B", "active": false}]}]})");
    GameObject* star = GameObject::Find("Star");
    ASSERT_TRUE(star);
    auto* flow = star->GetComponent<FlowActive>();
    ASSERT_TRUE(flow->tragets);
    ASSERT_EQ(flow->tragets->size(), 2u);
    EXPECT_TRUE((*flow->tragets)[0] && (*flow->tragets)[1]);
    auto* render = star->GetComponent<SpriteRenderer>();
    frames(1);
    EXPECT_FALSE(render->enabled());  // B is inactive
    (*flow->tragets)[1]->SetActive(true);
    frames(1);
    EXPECT_TRUE(render->enabled());

    // The listed animator is kept; the object's own (none here) are added before the first frame.
    auto* loop = star->GetComponent<AnimLoopPlay>();
    ASSERT_EQ(loop->animList.size(), 1u);
    EXPECT_EQ(loop->animList[0]->gameObject()->name(), "A");
}

}  // namespace
