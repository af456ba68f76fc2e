// Internal calls behind Engine.UI's events: a script listener is converted
// by the conversion the domain registered for its callback type (a delegate
// of another shape is refused with the shape named) and added to the real
// widget's event. A listener that throws logs the error; the frame goes on.
#include <exception>
#include <string>

#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "script/Marshal.h"
#include "script/ScriptDomain.h"
#include "script/ScriptHolder.h"
#include "script/ScriptRuntime.h"
#include "script/detail/MonoState.h"

namespace script {

namespace {

using namespace marshal;

// Calls a converted listener; managed failures stay on this side.
void run(const ScriptDomain::ShellCallback& cb, std::vector<Value> args) {
    // An empty callback is the state a released listener is left in, so an event that still
    // arrives after release does nothing.
    if (!cb) return;
    try {
        cb(args);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("UI listener: ") + e.what());
    }
}

// A converted listener on a widget, registered with its domain: a reload
// takes it off the widget (while the widget lives) and lets the delegate go.
struct HeldListener {
    ScriptDomain::ShellCallback cb;
    ScriptHolder holder;
};

// Attaches the listener in three dependent steps. The HeldListener must exist first, because the
// function that add puts on the widget shares ownership of it. Only then is there an id, and only
// with the id can the holder be given a release step that removes exactly this listener.
template <class Add, class Remove>
void addHeld(const std::shared_ptr<ScriptDomain>& domain, engine::Object* widget, ScriptDomain::ShellCallback cb,
             Add add, Remove remove) {
    auto held = std::make_shared<HeldListener>();
    held->cb = std::move(cb);
    const uint64_t id = add(held);
    // The release step takes a raw pointer to the HeldListener because the holder is a member of
    // it: a shared pointer here would make the object own itself and never end. The widget goes in
    // as a handle, so remove, whose lambdas use raw widget pointers, runs only while the widget
    // still exists.
    held->holder = ScriptHolder(domain, [h = held.get(), w = engine::Handle<engine::Object>(widget), id, remove] {
        // The callback is emptied before remove, since remove may destroy the HeldListener;
        // nothing may use h after that call.
        h->cb = {};
        if (engine::Object* o = w.get()) remove(o, id);  // may end h
    });
}

// Builds a new managed object for one event, so a listener never sees a later event's data in it.
// When the object cannot be created the result is an empty Value.
Value eventData(ScriptDomain& domain, const engine::PointerEventData& e) {
    ScriptObject data = domain.New("Engine.UI.PointerEventData", {});
    if (!data) return {};
    domain.SetField(data, "pointerId", Value(e.pointerId));
    domain.SetField(data, "button", Value(static_cast<int32_t>(e.button)));
    domain.SetField(data, "clickCount", Value(e.clickCount));
    domain.SetField(data, "dragging", Value(e.dragging));
    // The two objects under the pointer cross as NativeRef, so script code receives their managed
    // wrappers rather than raw pointers.
    domain.SetField(data, "pointerEnter", Value(NativeRef{e.pointerEnter.get()}));
    domain.SetField(data, "pointerPress", Value(NativeRef{e.pointerPress.get()}));
    // The vectors are structs: one managed call fills them.
    ScriptType type = domain.FindType("Engine.UI.PointerEventData");
    if (type) {
        // Looked up by parameter count: three vectors of x and y make six floats. The order
        // position, delta, pressPosition has to match the managed method.
        MethodHandle m = type.GetMethod("SetVectors", 6);
        domain.Invoke(m, data,
                      {Value(e.position.x), Value(e.position.y), Value(e.delta.x), Value(e.delta.y),
                       Value(e.pressPosition.x), Value(e.pressPosition.y)});
    }
    return Value(data);
}

// Finds the event by widget class and name, converts the delegate to that event's callback type
// and attaches it. This is called from managed code, so errors are reported through raise instead
// of leaving as C++ exceptions, and every raise is the last action on its path.
void add(int64_t id, MonoString* evt, int32_t trigger, MonoObject* call) {
    try {
        engine::Object* widget = native(id);
        // Read before the widget is checked, because the message for a null widget names the
        // event.
        const std::string name = str(reinterpret_cast<MString>(evt));
        if (!widget) return raiseNull(("UI event " + name).c_str());
        auto domain = ScriptDomain::of(runtime::current());
        ScriptObject listener = object(reinterpret_cast<MObject>(call));
        if (!domain || !listener) return raise("System.ArgumentNullException", "call");
        // Runs while the arguments of addHeld are being evaluated, so a missing conversion or a
        // refused delegate throws before anything is attached to the widget.
        auto convert = [&](const std::string& target) {
            const auto* conversion = domain->FindDelegateConversion(target);
            if (!conversion) throw ScriptError("script domain: no delegate conversion to " + target + " is registered");
            return domain->ToShellCallback((*conversion)(listener));
        };
        // Both the class and the name must match for a branch to be taken. A Button asked for
        // "onValueChanged" fails every test in the chain and ends in the ArgumentException.
        if (auto* b = dynamic_cast<engine::Button*>(widget); b && name == "onClick") {
            addHeld(
                domain, widget, convert("Engine.UI.UIAction"),
                [b](auto held) { return b->onClick.AddListener([held] { run(held->cb, {}); }); },
                [b](engine::Object*, uint64_t id) { b->onClick.RemoveListener(id); });
        } else if (auto* t = dynamic_cast<engine::Toggle*>(widget); t && name == "onValueChanged") {
            addHeld(
                domain, widget, convert("Engine.UI.UIAction`1[System.Boolean]"),
                [t](auto held) {
                    return t->onValueChanged.AddListener([held](bool on) { run(held->cb, {Value(on)}); });
                },
                [t](engine::Object*, uint64_t id) { t->onValueChanged.RemoveListener(id); });
        } else if (auto* s = dynamic_cast<engine::Slider*>(widget); s && name == "onValueChanged") {
            addHeld(
                domain, widget, convert("Engine.UI.UIAction`1[System.Single]"),
                [s](auto held) {
                    return s->onValueChanged.AddListener([held](float v) { run(held->cb, {Value(v)}); });
                },
                [s](engine::Object*, uint64_t id) { s->onValueChanged.RemoveListener(id); });
        } else if (auto* et = dynamic_cast<engine::EventTrigger*>(widget);
                   et && name == "trigger" && trigger >= 0 &&
                   trigger < static_cast<int>(engine::EventTriggerType::Count)) {
            // The branch condition has already checked the range, so a trigger of -1, or one equal
            // to Count, never becomes an enum value and is reported as an unknown event.
            const auto type = static_cast<engine::EventTriggerType>(trigger);
            // The listener is stored on the widget, so a shared pointer in it would keep the whole
            // domain alive for as long as the widget holds the listener.
            std::weak_ptr<ScriptDomain> weak = domain;
            addHeld(
                domain, widget, convert("Engine.UI.UIAction`1[Engine.UI.PointerEventData]"),
                [et, type, weak](auto held) {
                    return et->AddListener(type, [held, weak](const engine::PointerEventData& e) {
                        auto d = weak.lock();
                        // The callback is tested here as well as in run, because the event data is
                        // built before run is entered, and a released listener should not cost a
                        // managed allocation.
                        if (d && held->cb) run(held->cb, {eventData(*d, e)});
                    });
                },
                [et, type](engine::Object*, uint64_t id) { et->RemoveListener(type, id); });
        } else {
            raise("System.ArgumentException", widget->name() + " has no UI event " + name);
        }
    } catch (const std::exception& e) {
        raise("System.InvalidOperationException", e.what());
    }
}

// A null widget fails all three casts, and a name that does not fit the widget matches no branch;
// in both cases the call does nothing and raises nothing.
void removeAll(int64_t id, MonoString* evt) {
    engine::Object* widget = native(id);
    const std::string name = str(reinterpret_cast<MString>(evt));
    if (auto* b = dynamic_cast<engine::Button*>(widget); b && name == "onClick") b->onClick.RemoveAllListeners();
    else if (auto* t = dynamic_cast<engine::Toggle*>(widget); t && name == "onValueChanged")
        t->onValueChanged.RemoveAllListeners();
    else if (auto* s = dynamic_cast<engine::Slider*>(widget); s && name == "onValueChanged")
        s->onValueChanged.RemoveAllListeners();
}

// The initialiser of this constant does the registration during static initialisation; its value
// is not used. The names and the parameter order of the two functions must agree with the managed
// extern declarations.
[[maybe_unused]] const bool registered = [] {
    ScriptRuntime::addInternalCall("Engine.UI.Events::Add", reinterpret_cast<const void*>(&add));
    ScriptRuntime::addInternalCall("Engine.UI.Events::RemoveAll", reinterpret_cast<const void*>(&removeAll));
    return true;
}();

}  // namespace

}  // namespace script
