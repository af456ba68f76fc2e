/*
 * Passes each pointer event on in two steps: first a method called by name on a target object,
 * then the functions added in code. The event type indexes both the method names and the listener
 * lists.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/GameObject.h"

namespace engine {

// Ids count up from 1 across all event types, so 0 is free to mean that nothing was added.
uint64_t EventTrigger::AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn) {
    if (type >= EventTriggerType::Count) return 0;
    listeners_[static_cast<int>(type)].emplace_back(++lastId_, std::move(fn));
    return lastId_;
}

void EventTrigger::RemoveListener(EventTriggerType type, uint64_t id) {
    if (type < EventTriggerType::Count)
        std::erase_if(listeners_[static_cast<int>(type)], [id](const auto& l) { return l.first == id; });
}

void EventTrigger::fire(EventTriggerType type, const PointerEventData& e) {
    const int i = static_cast<int>(type);
    if (!methods[i].empty()) invokePersistent({target ? target : Handle<GameObject>(gameObject()), methods[i]}, {});
    // Calls go through a copy, so a listener may add or remove listeners; one removed meanwhile
    // still gets this event.
    auto copy = listeners_[i];
    for (auto& [id, fn] : copy) fn(e);
}

void EventTrigger::bindMembers(ClassBinder<EventTrigger>& b) {
    b.field("target", &EventTrigger::target).doc("The object the scene-data calls go to; this one when none.");
    // Same order as EventTriggerType, whose values index this table.
    static const char* names[] = {"pointerEnter", "pointerExit", "pointerDown", "pointerUp",
                                  "pointerClick", "beginDrag",   "drag",        "endDrag"};
    // The method names scene data wires; gameplay code adds listeners (AddListener).
    for (int i = 0; i < static_cast<int>(EventTriggerType::Count); ++i) {
        b.custom(
            names[i], [i](EventTrigger* t) { return Variant(t->methods[i]); },
            [i](EventTrigger* t, const Variant& v) {
                auto s = fromVariant<std::string>(v);
                // A value that is no string is refused and the old name stays.
                if (!s) return false;
                t->methods[i] = *s;
                return true;
            });
        b.sceneData();
    }
}

NH_REGISTER_CLASS(EventTrigger, "Engine.UI.EventTrigger", Behaviour);

}  // namespace engine
