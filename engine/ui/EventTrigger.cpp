#include "engine/ui/EventTrigger.h"

#include "engine/core/GameObject.h"

namespace engine {

void EventTrigger::AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn) {
    if (type < EventTriggerType::Count) listeners_[static_cast<int>(type)].push_back(std::move(fn));
}

void EventTrigger::fire(EventTriggerType type, const PointerEventData& e) {
    const int i = static_cast<int>(type);
    if (!methods[i].empty()) invokePersistent({target ? target : Handle<GameObject>(gameObject()), methods[i]}, {});
    auto copy = listeners_[i];
    for (auto& fn : copy) fn(e);
}

void EventTrigger::bindMembers(ClassBinder<EventTrigger>& b) {
    b.field("target", &EventTrigger::target).doc("The object the scene-data calls go to; this one when none.");
    static const char* names[] = {"pointerEnter", "pointerExit", "pointerDown", "pointerUp",
                                  "pointerClick", "beginDrag",   "drag",        "endDrag"};
    // The method names scene data wires; gameplay code adds listeners (AddListener).
    for (int i = 0; i < static_cast<int>(EventTriggerType::Count); ++i) {
        b.custom(
            names[i], [i](EventTrigger* t) { return Variant(t->methods[i]); },
            [i](EventTrigger* t, const Variant& v) {
                auto s = fromVariant<std::string>(v);
                if (!s) return false;
                t->methods[i] = *s;
                return true;
            });
        b.sceneData();
    }
}

NH_REGISTER_CLASS(EventTrigger, "Engine.UI.EventTrigger", Behaviour);

}  // namespace engine
