/*
 * Drives the UI widgets with scripted touches, mouse moves and wheel steps, and checks their
 * values, callbacks and linked graphics. Each test builds its widgets under a 720 x 1280 canvas,
 * hands over a feed whose lines begin with a frame number, and then runs frames up to the point it
 * wants to look at. The counts given to frames() add up: after frames(4) and frames(3) the feed
 * has played through frame 7. A change to a feed line therefore has to be matched in the frame
 * counts that follow it. Screen positions are measured from the bottom left, so an object anchored
 * in the middle at (0, 300) is touched at (360, 940).
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIImage.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

namespace {

// The receiver of scene-data calls.
class ClickTarget : public Behaviour {
public:
    // Raised by OnOk, which both the Ok button and a click on the pad call, so the expected totals
    // run on from one widget to the next.
    int clicks = 0;
    int pressed = 0;
    bool lastState = false;
    void OnOk() { ++clicks; }
    void OnPress() { ++pressed; }
    void OnToggle(bool on) { lastState = on; }
    // Scene data names its methods as strings, and these are the names that can be found. A method
    // left out here would end in the same warning as NoSuchMethod.
    static void bindMembers(ClassBinder<ClickTarget>& b) {
        b.method("OnOk", &ClickTarget::OnOk);
        b.method("OnPress", &ClickTarget::OnPress);
        b.method("OnToggle", &ClickTarget::OnToggle);
    }
};
// The name given here is what the "type" entry in the scene data has to spell.
NH_REGISTER_CLASS(ClickTarget, "Test.ClickTarget", Behaviour);

class WidgetsTest : public uitest::UiTest {};

TEST_F(WidgetsTest, ButtonsAndTriggersWiredInSceneDataCallTheirMethodsByName) {
    engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [
      {"name": "Receiver", "components": [{"type": "Test.ClickTarget"}]},
      {"name": "Canvas", "components": [{"type": "Engine.UI.Canvas"}], "children": [
        {"name": "Ok", "components": [
          {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [200, 100]}},
          {"type": "Engine.UI.Image"},
          {"type": "Engine.UI.Button", "fields": {"target": {"ref": "Receiver"}, "method": "OnOk"}}]},
        {"name": "Pad", "components": [
          {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [200, 100], "anchoredPosition": [0, 300]}},
          {"type": "Engine.UI.Image"},
          {"type": "Engine.UI.EventTrigger", "fields": {"target": {"ref": "Receiver"}, "pointerDown": "OnPress", "pointerClick": "OnOk"}}]},
        {"name": "Broken", "components": [
          {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [200, 100], "anchoredPosition": [0, -300]}},
          {"type": "Engine.UI.Image"},
          {"type": "Engine.UI.Button", "fields": {"target": {"ref": "Receiver"}, "method": "NoSuchMethod"}}]}]}]})"));
    // The three widgets are centred at y 640, 940 and 340 and are 100 high, so each pair of
    // touches in the feed hits one of them. The last pair goes back to the Ok button.
    auto* receiver = GameObject::Find("Receiver")->GetComponent<ClickTarget>();
    auto* ok = GameObject::Find("Canvas/Ok")->GetComponent<Button>();
    int callbacks = 0;
    ok->onClick.AddListener([&] { ++callbacks; });
    feed(
        "2 touch 0 began 360 640\n3 touch 0 ended 360 640\n"
        "5 touch 0 began 360 940\n6 touch 0 ended 360 940\n"
        "8 touch 0 began 360 340\n9 touch 0 ended 360 340\n"
        "11 touch 0 began 360 640\n12 touch 0 ended 360 640\n");
    frames(4);
    // Frame 4 is past the first release. The method named in the scene data and the listener added
    // in code both ran, once each.
    EXPECT_EQ(receiver->clicks, 1);
    EXPECT_EQ(callbacks, 1);
    frames(3);
    // The pad tells the press from the click: began calls OnPress, and the release calls OnOk,
    // which brings clicks to 2.
    EXPECT_EQ(receiver->pressed, 1);
    EXPECT_EQ(receiver->clicks, 2);
    frames(3);
    // A method name that is not found costs one warning when the button is clicked, and the run
    // goes on.
    EXPECT_EQ(log_.count(LogLevel::Warning, "no component with method 'NoSuchMethod'"), 1u);
    // A group that is not interactable keeps its buttons from clicking (they still take the touch).
    ok->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    frames(3);
    EXPECT_EQ(receiver->clicks, 2);
    // A click made from code is turned down as well, and the return value says so.
    EXPECT_FALSE(ok->Click());
}

TEST_F(WidgetsTest, SliderFollowsPressAndDragAlongItsTrack) {
    Canvas* canvas = makeCanvas();
    GameObject* go = child(canvas->gameObject(), "Slider", {400, 40});  // x 160..560
    go->AddComponent<UIImage>();
    // Both x anchors start at 0, so the fill has no width at first. The slider widens it by moving
    // anchorMax.x.
    GameObject* fill = child(go, "Fill", {0, 0}, {}, {0, 0}, {0, 1});
    fill->AddComponent<UIImage>();
    auto* slider = go->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->minValue = 0;
    slider->maxValue = 10;
    std::vector<float> seen;
    slider->onValueChanged.AddListener([&](float v) { seen.push_back(v); });
    // The fill reads the slider's own rectangle as the track when it has no parent track of its own.
    slider->fillRect = nullptr;
    feed("2 mouse down 0 260 640\n3 mouse move 460 650\n4 mouse move 900 650\n5 mouse up 0 900 650\n");
    // The press alone sets the value: x 260 is 100 units into a track of 400, and a quarter of the
    // range 0 to 10 is 2.5. At x 460 it is 300 / 400, or 7.5. The shift in y from 640 to 650 does
    // not matter.
    frames(2);
    EXPECT_NEAR(slider->value(), 2.5f, 1e-4);
    frames(1);
    EXPECT_NEAR(slider->value(), 7.5f, 1e-4);
    frames(2);
    EXPECT_FLOAT_EQ(slider->value(), 10);  // past the end: clamped
    // One call for each of 2.5, 7.5 and 10. The release at the same place changes nothing and
    // reports nothing.
    EXPECT_EQ(seen.size(), 3u);
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->setValue(4);
    // 4 in a range of 0 to 10 is 0.4 of the track, written to the anchor at once, without a frame
    // in between.
    EXPECT_FLOAT_EQ(fill->GetComponent<RectTransform>()->anchorMax().x, 0.4f);
    slider->wholeNumbers = true;
    slider->setValue(6.6f);
    EXPECT_FLOAT_EQ(slider->value(), 7);
    // A NaN does not stick in the value; it ends up as 0, the minimum here.
    slider->setValue(std::nanf(""));
    EXPECT_FLOAT_EQ(slider->value(), 0);
}

TEST_F(WidgetsTest, ToggleDropdownAndInputFieldByTouch) {
    Canvas* canvas = makeCanvas();
    GameObject* t = child(canvas->gameObject(), "Toggle", {100, 100}, {-200, 400});  // centre (160, 1040)
    t->AddComponent<UIImage>();
    GameObject* check = child(t, "Check", {60, 60});
    // The check mark covers the spot that is touched. With its raycast off, the touch lands on the
    // toggle's own image.
    check->AddComponent<UIImage>()->raycastTarget = false;
    auto* toggle = t->AddComponent<Toggle>();
    toggle->graphic = check->GetComponent<UIImage>();
    std::vector<bool> states;
    toggle->onValueChanged.AddListener([&](bool on) { states.push_back(on); });

    GameObject* d = child(canvas->gameObject(), "Dropdown", {300, 60});  // y 610..670
    d->AddComponent<UIImage>();
    GameObject* caption = child(d, "Caption", {0, 0}, {}, {0, 0}, {1, 1});
    auto* captionText = caption->AddComponent<Text>();
    captionText->raycastTarget = false;
    auto* dropdown = d->AddComponent<Dropdown>();
    dropdown->captionText = captionText;
    dropdown->AddOptions({"Low", "Medium", "High"});
    // Adding options to an empty list shows the first one straight away.
    EXPECT_EQ(captionText->text, "Low");

    GameObject* f = child(canvas->gameObject(), "Field", {300, 60}, {0, -400});  // centre (360, 240)
    f->AddComponent<UIImage>();
    auto* fieldText = child(f, "Text", {300, 60})->AddComponent<Text>();
    fieldText->raycastTarget = false;
    auto* placeholder = child(f, "Placeholder", {300, 60})->AddComponent<Text>();
    placeholder->raycastTarget = false;
    auto* field = f->AddComponent<InputField>();
    field->textComponent = fieldText;
    field->placeholder = placeholder;
    field->characterLimit = 4;

    // Toggle twice; open the list, pick the third option (items are 40 high below the drop-down); focus the field.
    feed(
        "2 touch 0 began 160 1040\n3 touch 0 ended 160 1040\n4 touch 0 began 160 1040\n5 touch 0 ended 160 1040\n"
        "7 touch 0 began 360 640\n8 touch 0 ended 360 640\n10 touch 0 began 360 510\n11 touch 0 ended 360 510\n"
        "13 touch 0 began 360 240\n14 touch 0 ended 360 240\n");
    // The second touch has begun in frame 4 but is not released until frame 5, so the toggle has
    // switched just once. It started on, hence off now, and its check mark is disabled with it.
    frames(4);
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FALSE(check->GetComponent<UIImage>()->enabled());
    frames(2);
    EXPECT_EQ(states, (std::vector<bool>{false, true}));
    frames(3);
    ASSERT_TRUE(dropdown->isShown());
    // The list hangs from y 610, so its items span 610 to 570, 570 to 530 and 530 to 490. The
    // touch at 510 is in the middle of the third, index 2.
    frames(3);
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(captionText->text, "High");
    EXPECT_FALSE(dropdown->isShown());
    // An index past the end is clamped to the last option.
    dropdown->setValue(99);
    EXPECT_EQ(dropdown->value(), 2);
    dropdown->ClearOptions();
    EXPECT_EQ(captionText->text, "");

    field->AppendText("ignored");  // not focused yet
    EXPECT_EQ(field->text(), "");
    frames(3);
    ASSERT_TRUE(field->isFocused());
    field->AppendText("冰雪city");
    EXPECT_EQ(field->text(), "冰雪ci");  // four code points
    EXPECT_FALSE(placeholder->enabled());
    std::string ended;
    field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
    // Each backspace removes a whole code point, not a byte: i, c and the second Chinese character
    // go. The line break then ends the edit, because the field is still single-line, and hands the
    // final text to onEndEdit.
    field->AppendText("\b\b\b\n");
    EXPECT_EQ(ended, "冰");
    EXPECT_FALSE(field->isFocused());
    // The text component catches up with the field on the next frame, so it is read after one.
    frames(1);
    EXPECT_EQ(fieldText->text, "冰");

    // A multi-line field keeps typed line breaks and stays in the edit.
    field->lineType = InputField::LineType::MultiLineNewline;
    field->ActivateInputField();
    field->AppendText("a\r\nb");
    EXPECT_EQ(field->text(), "冰a\r\n");  // the limit of four code points holds
    EXPECT_TRUE(field->isFocused());
}

TEST_F(WidgetsTest, ScrollViewDragsAndWheelsItsContentWithinBounds) {
    Canvas* canvas = makeCanvas();
    GameObject* view = child(canvas->gameObject(), "Scroll", {300, 300});  // x 210..510, y 490..790
    view->AddComponent<UIImage>();
    view->AddComponent<RectMask2D>();
    GameObject* content = child(view, "Content", {300, 900}, {}, {0, 1}, {0, 1});
    auto* crt = content->GetComponent<RectTransform>();
    // With pivot and anchors in the top left corner, position 0 lines up the tops of content and
    // view, and a growing y moves the content up to show what is further down.
    crt->setPivot({0, 1});
    crt->setAnchoredPosition({0, 0});
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->content = crt;
    scroll->horizontal = false;
    EXPECT_NEAR(scroll->normalizedPosition().y, 1, 1e-4);  // top of the content shows
    feed(
        "2 touch 0 began 360 600\n3 touch 0 moved 360 700\n4 touch 0 moved 390 900\n5 touch 0 ended 390 900\n"
        "7 wheel 1\n8 mouse move 360 640\n9 wheel -2\n");
    frames(3);
    EXPECT_TRUE(scroll->isDragging());
    EXPECT_NEAR(crt->anchoredPosition().y, 100, 1e-3);  // the content follows the finger from the press on
    EXPECT_EQ(crt->anchoredPosition().x, 0);            // not horizontal
    // The finger goes from 600 to 900, which is 300 in all. It leaves the view, whose top is at
    // 790, but the drag keeps hold of the content until the release.
    frames(2);
    EXPECT_FALSE(scroll->isDragging());
    EXPECT_NEAR(crt->anchoredPosition().y, 300, 1e-3);
    frames(5);
    // The first wheel step came with the pointer outside the view; then two steps down of 20.
    EXPECT_NEAR(crt->anchoredPosition().y, 340, 1e-3);
    crt->setAnchoredPosition({0, 5000});
    // The content can travel 900 - 300 = 600 units. Normalized 0 means the bottom, so the far-off
    // position of 5000 is replaced by 600.
    scroll->setNormalizedPosition({0, 0});
    EXPECT_NEAR(crt->anchoredPosition().y, 600, 1e-3);  // bottom of the content at the bottom of the view
    EXPECT_NEAR(scroll->normalizedPosition().y, 0, 1e-4);
}

}  // namespace
