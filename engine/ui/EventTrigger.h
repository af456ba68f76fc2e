// Pointer event listeners of one object, wired in scene data (a method by
// name on a target, given no arguments) or added in code.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

namespace engine {

enum class EventTriggerType {
    PointerEnter,
    PointerExit,
    PointerDown,
    PointerUp,
    PointerClick,
    BeginDrag,
    Drag,
    EndDrag,
    Count
};

class EventTrigger : public Behaviour,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
public:
    Handle<GameObject> target;  // scene-data calls go to this object (this one when none)
    // Method name for each event type; an empty string means no scene-data call for that event.
    std::string methods[static_cast<int>(EventTriggerType::Count)];

    // The id removes this listener alone (RemoveListener); 0 for no type.
    uint64_t AddListener(EventTriggerType type, std::function<void(const PointerEventData&)> fn);
    void RemoveListener(EventTriggerType type, uint64_t id);

    void OnPointerEnter(PointerEventData& e) override { fire(EventTriggerType::PointerEnter, e); }
    void OnPointerExit(PointerEventData& e) override { fire(EventTriggerType::PointerExit, e); }
    void OnPointerDown(PointerEventData& e) override { fire(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { fire(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { fire(EventTriggerType::PointerClick, e); }
    void OnBeginDrag(PointerEventData& e) override { fire(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { fire(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { fire(EventTriggerType::EndDrag, e); }

    static void bindMembers(ClassBinder<EventTrigger>& b);

private:
    void fire(EventTriggerType type, const PointerEventData& e);
    std::vector<std::pair<uint64_t, std::function<void(const PointerEventData&)>>>
        listeners_[static_cast<int>(EventTriggerType::Count)];
    uint64_t lastId_ = 0;
};

}  // namespace engine
