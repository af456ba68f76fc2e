/*
 * Answers static input queries from the InputState of the current engine and binds most of them
 * for gameplay code. Nothing is cached here: each call looks the engine up again, so one must be
 * current. The multi-touch switch is kept by the engine itself, the mobile flag by its InputState.
 */
#include "engine/input/Input.h"

#include "engine/reflect/ClassDB.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {
InputState& state() { return Engine::current().input(); }
}  // namespace

Vector2 Input::mousePosition() { return state().mousePosition(); }
Vector2 Input::mouseScrollDelta() { return state().mouseScrollDelta(); }
// Names are matched exactly, including case, and an unknown one reads 0 without a warning, so
// "mouse x" looks like a pointer at rest. The wheel axis takes only the vertical part of the
// scroll delta.
float Input::GetAxis(const std::string& name) {
    if (name == "Mouse ScrollWheel") return state().mouseScrollDelta().y;
    if (name == "Mouse X") return state().mouseDelta().x;
    if (name == "Mouse Y") return state().mouseDelta().y;
    return 0;
}
bool Input::GetMouseButton(int button) { return state().buttonHeld(button); }
bool Input::GetMouseButtonDown(int button) { return state().buttonDown(button); }
bool Input::GetMouseButtonUp(int button) { return state().buttonUp(button); }
int Input::touchCount() { return static_cast<int>(state().touches().size()); }
Touch Input::GetTouch(int index) {
    const auto& t = state().touches();
    // With two touches, indices 0 and 1 are valid; -1 or 2 gives a default Touch. That result
    // carries no mark of failure, so callers should compare the index with touchCount() first.
    return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}
// Reads the same flag as isMobile(), so setMobile() changes both answers.
bool Input::touchSupported() { return state().mobile; }
bool Input::isMobile() { return state().mobile; }
void Input::setMobile(bool mobile) { state().mobile = mobile; }
bool Input::multiTouchEnabled() { return Engine::current().multiTouchEnabled(); }
void Input::setMultiTouchEnabled(bool enabled) { Engine::current().setMultiTouchEnabled(enabled); }

namespace {
// Engine.Input of gameplay code: pointer, touch count and axes.
struct InputMembers {
    // GetTouch, isMobile and setMobile are left out of this list, so they are not reachable
    // through this binding.
    static void bindMembers(ClassBinder<InputMembers>& b) {
        b.staticMethod("get_mousePosition", &Input::mousePosition)
            .doc("The pointer's position in screen pixels.")
            .bind();
        b.staticMethod("get_mouseScrollDelta", &Input::mouseScrollDelta)
            .doc("The scroll wheel's movement this frame.")
            .bind();
        b.staticMethod("GetAxis", &Input::GetAxis)
            .doc("The value of the input axis name (\"Mouse X\", \"Mouse Y\", \"Mouse ScrollWheel\").")
            .args("name")
            .bind();
        b.staticMethod("GetMouseButton", &Input::GetMouseButton)
            .doc("Whether button (0 left, 1 right, 2 middle) is held.")
            .args("button")
            .bind();
        b.staticMethod("GetMouseButtonDown", &Input::GetMouseButtonDown)
            .doc("Whether button was pressed this frame.")
            .args("button")
            .bind();
        b.staticMethod("GetMouseButtonUp", &Input::GetMouseButtonUp)
            .doc("Whether button was released this frame.")
            .args("button")
            .bind();
        // Gameplay code gets the number of touches here but not their positions or phases.
        b.staticMethod("get_touchCount", &Input::touchCount).doc("The number of touches down.").bind();
        b.staticMethod("get_touchSupported", &Input::touchSupported)
            .doc("Whether the device has a touch screen.")
            .bind();
        b.staticMethod("get_multiTouchEnabled", &Input::multiTouchEnabled)
            .doc("Whether more than one touch is reported.")
            .bind();
        b.staticMethod("set_multiTouchEnabled", &Input::setMultiTouchEnabled)
            .doc("Sets whether more than one touch is reported.")
            .args("enabled")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS(InputMembers, "Engine.Input", void);

}  // namespace engine
