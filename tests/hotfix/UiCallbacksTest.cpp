// Script methods as listeners of the engine's widgets, through the
// registered conversions to the UI callbacks, clicked by the input feed.
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIImage.h"
#include "hotfix/RegisterScriptDomain.h"
#include "script/ScriptDomain.h"
#include "script/ScriptError.h"
#include "tests/ui/UiFixture.h"

namespace {

using namespace engine;

// Each test builds its own script domain and gives it the gameplay assembly and the UI
// conversions. The tests then read back one trace kept by script code, which shows which listeners
// ran, in what order and with which values.
class UiCallbacksTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        domain_ = script::ScriptDomain::Create("ui-callbacks");
        domain_->LoadAssemblyFile(testsupport::binaryDir() + "/fixtures/hotfix/Registrations/HotFix_Project.dll");
        // The conversions that listener() looks up by name come from this call, so it must precede
        // any use of them.
        GameWork::RegisterScriptDomain(*domain_);
    }
    void TearDown() override {
        domain_.reset();
        UiTest::TearDown();
    }
    // The script delegate made by `factory`, converted to `target` and
    // turned into something the engine can call.
    script::ScriptDomain::ShellCallback listener(const char* factory, const char* target) {
        auto d = std::get<script::ScriptObject>(domain_->Invoke("HotFix_Project.GameEnter", factory, {}));
        const auto* conversion = domain_->FindDelegateConversion(target);
        EXPECT_NE(conversion, nullptr) << target;
        // Two steps: the conversion makes a delegate of the engine's callback type, and
        // ToShellCallback wraps that in a callable taking its arguments as a vector of script
        // values.
        return domain_->ToShellCallback((*conversion)(d));
    }
    // A button, a toggle and a slider (0..4) on one canvas.
    struct Widgets {
        // The tests unpack this struct by position, so the field order must match their structured
        // bindings.
        Canvas* canvas;
        Button* button;
        Toggle* toggle;
        Slider* slider;
    };
    Widgets makeWidgets() {
        Canvas* canvas = makeCanvas();
        GameObject* b = child(canvas->gameObject(), "Ok", {200, 100});  // centre (360, 640)
        b->AddComponent<UIImage>();
        GameObject* t = child(canvas->gameObject(), "Toggle", {100, 100}, {-200, 400});  // centre (160, 1040)
        t->AddComponent<UIImage>();
        GameObject* s = child(canvas->gameObject(), "Slider", {400, 40}, {0, -400});  // x 160..560, y 240
        s->AddComponent<UIImage>();
        auto* slider = s->AddComponent<Slider>();
        // Set before any listener is attached, so a value change made here cannot reach the trace.
        slider->minValue = 0;
        slider->maxValue = 4;
        return {canvas, b->AddComponent<Button>(), t->AddComponent<Toggle>(), slider};
    }
    std::string trace() { return script::toText(domain_->Invoke("HotFix_Project.GameEnter", "Trace", {})); }
    std::shared_ptr<script::ScriptDomain> domain_;
};

TEST_F(UiCallbacksTest, ScriptListenersRunWhenTheFeedClicksTheWidgets) {
    auto [canvas, button, toggle, slider] = makeWidgets();

    auto click = listener("Clicked", "Engine.UI.UIAction");
    button->onClick.AddListener([click] { click({}); });
    // The lookup text is the reflection name of a generic type with one argument, so the bool and
    // float listeners need different conversions.
    auto switched = listener("Switched", "Engine.UI.UIAction`1[System.Boolean]");
    toggle->onValueChanged.AddListener(
        [switched](bool on) { switched(std::vector<script::Value>{script::Value(on)}); });
    auto slid = listener("Slid", "Engine.UI.UIAction`1[System.Single]");
    slider->onValueChanged.AddListener([slid](float v) { slid(std::vector<script::Value>{script::Value(v)}); });

    feed(
        "2 touch 0 began 360 640\n3 touch 0 ended 360 640\n"
        "5 touch 0 began 160 1040\n6 touch 0 ended 160 1040\n"
        "8 mouse down 0 460 240\n9 mouse up 0 460 240\n");
    frames(10);
    // The slider press at x 460 lies 300 of 400 units along a slider that starts at 160, and 0.75
    // of the range 0 to 4 is 3.
    EXPECT_EQ(trace(), "click;toggle False;slide 3;");  // a toggle starts on
    EXPECT_FALSE(toggle->isOn());
}

// The same, with the listeners added by script code through the widgets'
// events, and a pointer event's data reaching a script listener (row 14).
TEST_F(UiCallbacksTest, ListenersAddedByScriptCodeRunWhenTheFeedClicks) {
    auto [canvas, button, toggle, slider] = makeWidgets();
    GameObject* p = child(canvas->gameObject(), "Pad", {100, 100}, {200, 400});  // centre (560, 1040)
    p->AddComponent<UIImage>();
    auto* trigger = p->AddComponent<EventTrigger>();

    auto ref = [](engine::Object* o) { return script::Value(script::NativeRef{o}); };
    domain_->Invoke("HotFix_Project.GameEnter", "Listen", {ref(button), ref(toggle), ref(slider), ref(trigger)});
    feed(
        "2 touch 0 began 360 640\n3 touch 0 ended 360 640\n"
        "5 touch 0 began 160 1040\n6 touch 0 ended 160 1040\n"
        "8 mouse down 0 460 240\n9 mouse up 0 460 240\n"
        "11 mouse down 0 560 1040\n12 mouse up 0 560 1040\n");
    frames(13);
    // The last entry carries the feed's own press position and the object's name, so it shows that
    // the event data crossed into script, not just the call.
    EXPECT_EQ(trace(), "click;toggle False;slide 3;pointer (560.0, 1040.0) 0 Pad;");
}

// The shape is checked when the delegate is converted, so a mismatch surfaces before any widget
// holds the listener.
TEST_F(UiCallbacksTest, AConversionRefusesADelegateOfAnotherShape) {
    auto twoInts = std::get<script::ScriptObject>(domain_->Invoke("HotFix_Project.GameEnter", "TwoInts", {}));
    const auto* toButton = domain_->FindDelegateConversion("Engine.UI.UIAction");
    ASSERT_NE(toButton, nullptr);
    // Caught by hand instead of with EXPECT_THROW because the message is checked too: it must
    // spell out the signature of the refused delegate.
    try {
        (*toButton)(twoInts);
        FAIL() << "converted";
    } catch (const script::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("System.Void(System.Int32, System.Int32)"), std::string::npos) << e.what();
    }
}

}  // namespace
