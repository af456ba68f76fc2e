/*
 * Turns touches or the mouse into hover, press, drag, click and scroll calls on components.
 * process() feeds each pointer to handle(), which finds the object under it with Raycast(),
 * updates hover, and then deals with press, drag, release and scroll in that order. What must last
 * between frames, such as the pressed and dragged objects, is kept per pointer id in pointers_.
 * The canvases are collected once per process() call and shared by its pointers through targets_.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// The hook is registered once, on first use. It drops the system on a run reset, and with it all
// pointer state; the next current() makes a new one.
std::unique_ptr<EventSystem>& instance() {
    static std::unique_ptr<EventSystem> system;
    static const bool hooked = [] {
        Engine::addRunResetHook([] { instance().reset(); });
        return true;
    }();
    (void)hooked;
    return system;
}

// The first enabled handler in component order wins; a disabled one is passed over and the search
// goes on. Components that are not Behaviours have no enabled state to check.
template <class I>
I* handlerOn(GameObject* go) {
    if (!go || !go->activeInHierarchy()) return nullptr;
    for (Component* c : go->components()) {
        auto* h = dynamic_cast<I*>(c);
        if (!h) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c); b && !b->isActiveAndEnabled()) continue;
        return h;
    }
    return nullptr;
}

// The nearest object from go upwards with a handler of role I.
template <class I>
GameObject* findHandler(GameObject* go) {
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (handlerOn<I>(t->gameObject())) return t->gameObject();
    return nullptr;
}

// Looks the handler up again at the time of sending, so an object that was switched off since it
// was found is skipped, as is a null one.
template <class I, class F>
void send(GameObject* go, F&& f) {
    if (I* h = handlerOn<I>(go)) f(*h);
}

float distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Innermost object first, ending at the root.
std::vector<GameObject*> chain(GameObject* go) {
    std::vector<GameObject*> out;
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) out.push_back(t->gameObject());
    return out;
}

}  // namespace

EventSystem& EventSystem::current() {
    auto& s = instance();
    if (!s) s = std::make_unique<EventSystem>();
    return *s;
}

void EventSystem::refreshTargets() {
    targets_.clear();
    for (Canvas* c : Canvas::activeCanvases()) targets_.emplace_back(c, c->collect());
}

GameObject* EventSystem::Raycast(Vector2 p) {
    // Within process() the canvases are walked once for every pointer; a call
    // from outside walks them afresh, since objects may have gone since.
    if (!inProcess_ || targets_.empty()) refreshTargets();
    // Canvases and entries are stored in draw order, so both are read backwards to try the topmost
    // graphic first.
    for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
        const Camera* cam = it->first->eventCamera();
        for (auto e = it->second.rbegin(); e != it->second.rend(); ++e) {
            Graphic* g = e->graphic;
            // A graphic ruled out here or by its clip rectangle lets the pointer through to
            // whatever lies below.
            if (!g->raycastTarget || !e->blocksRaycasts || e->alpha <= 0) continue;
            if (e->clipped && !(p.x >= e->clipRect.xMin() && p.x <= e->clipRect.xMax() && p.y >= e->clipRect.yMin() &&
                                p.y <= e->clipRect.yMax()))
                continue;
            if (g->Raycast(p, cam)) return g->gameObject();
        }
    }
    return nullptr;
}

void EventSystem::process() {
    targets_.clear();
    inProcess_ = true;
    // Clears the shared state on both ways out of the function, so that a later Raycast() from
    // outside collects afresh.
    struct Done {
        EventSystem* self;
        ~Done() {
            self->inProcess_ = false;
            self->targets_.clear();
        }
    } done{this};
    InputState& in = Engine::current().input();
    // While there are touches the mouse is not read at all.
    if (!in.touches().empty()) {
        for (const Touch& t : in.touches()) {
            Pointer& p = pointers_[t.fingerId];
            p.data.pointerId = t.fingerId;
            const bool released = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
            handle(p, t.position, t.phase == TouchPhase::Began, released, 0);
            if (released) {
                // A lifted finger is no longer over anything, so its hover ends here; a mouse
                // keeps its hover after release.
                moveHover(p.data, nullptr);
                p.data.pointerCurrentRaycast = nullptr;
            }
        }
        return;
    }
    Pointer& mouse = pointers_[PointerEventData::kMousePointerId];
    mouse.data.pointerId = PointerEventData::kMousePointerId;
    handle(mouse, in.mousePosition(), in.buttonDown(0), in.buttonUp(0), in.mouseScrollDelta().y);
}

// Objects in both chains get no call: moving from A to B under the same panel sends exit to A and
// enter to B, but nothing to the panel. Exits run from the inside out and enters from the outside
// in. The data names the old object during the exits and the new one during the enters.
void EventSystem::moveHover(PointerEventData& data, GameObject* now) {
    const std::vector<GameObject*> before = chain(data.pointerEnter.get());
    const std::vector<GameObject*> after = chain(now);
    for (GameObject* go : before)
        if (std::find(after.begin(), after.end(), go) == after.end())
            send<IPointerExitHandler>(go, [&](auto& h) { h.OnPointerExit(data); });
    data.pointerEnter = now;
    for (auto it = after.rbegin(); it != after.rend(); ++it)
        if (std::find(before.begin(), before.end(), *it) == before.end())
            send<IPointerEnterHandler>(*it, [&](auto& h) { h.OnPointerEnter(data); });
}

void EventSystem::handle(Pointer& p, Vector2 position, bool pressedNow, bool releasedNow, float scroll) {
    PointerEventData& d = p.data;
    d.delta = position - d.position;
    d.position = position;
    d.button = PointerEventData::InputButton::Left;
    GameObject* hit = Raycast(position);
    d.pointerCurrentRaycast = hit;
    moveHover(d, hit);

    if (pressedNow) {
        p.pressed = true;
        // The jump from the pointer's last known position to the press is not movement and must
        // not reach a drag.
        d.delta = {};
        d.pressPosition = position;
        d.eligibleForClick = true;
        d.dragging = false;
        d.rawPointerPress = hit;
        // The press goes to the nearest pointer-down handler; if there is none, the nearest click
        // handler is remembered so that it can still be clicked.
        GameObject* press = findHandler<IPointerDownHandler>(hit);
        if (press) send<IPointerDownHandler>(press, [&](auto& h) { h.OnPointerDown(d); });
        else press = findHandler<IPointerClickHandler>(hit);
        d.pointerPress = press;
        d.pointerDrag = findHandler<IDragHandler>(hit);
    }

    if (p.pressed && d.pointerDrag) {
        // Measured from the press position, not from the last frame, so slow movement adds up.
        // With a threshold of 10, a press at (100, 100) starts a drag at (106, 108).
        if (!d.dragging && distance(position, d.pressPosition) >= dragThreshold) {
            d.dragging = true;
            send<IBeginDragHandler>(d.pointerDrag.get(), [&](auto& h) { h.OnBeginDrag(d); });
            // A drag taken by another object than the pressed one ends the press without a click.
            if (d.pointerPress && d.pointerPress.get() != d.pointerDrag.get()) {
                send<IPointerUpHandler>(d.pointerPress.get(), [&](auto& h) { h.OnPointerUp(d); });
                d.pointerPress = nullptr;
            }
            // If the pressed object is also the dragged one, the click stays possible after the
            // drag.
            d.eligibleForClick = d.eligibleForClick && d.pointerPress;
        }
        if (d.dragging && (d.delta.x != 0 || d.delta.y != 0) && d.pointerDrag)
            send<IDragHandler>(d.pointerDrag.get(), [&](auto& h) { h.OnDrag(d); });
    }

    // Comes after the drag step, so movement in the release frame is still delivered before the
    // drag ends.
    if (releasedNow && p.pressed) {
        p.pressed = false;
        if (GameObject* press = d.pointerPress.get()) {
            send<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(d); });
            // A click needs the release to resolve to the object that took the press. Moving off
            // it and back before letting go still counts.
            if (d.eligibleForClick && findHandler<IPointerClickHandler>(hit) == press) {
                d.clickCount++;
                send<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(d); });
            }
        }
        if (d.dragging && d.pointerDrag) send<IEndDragHandler>(d.pointerDrag.get(), [&](auto& h) { h.OnEndDrag(d); });
        d.dragging = false;
        d.eligibleForClick = false;
        d.pointerPress = nullptr;
        d.pointerDrag = nullptr;
        d.rawPointerPress = nullptr;
    }

    // Scrolling goes to what is under the pointer and does not depend on a press; touches pass 0
    // and never scroll.
    if (scroll != 0)
        if (GameObject* target = findHandler<IScrollHandler>(hit))
            send<IScrollHandler>(target, [&](auto& h) { h.OnScroll(d, scroll); });
}

// False for an id that has not been seen yet and for a finger that has been lifted.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && it->second.data.pointerCurrentRaycast;
}

// Null until the pointer has been processed once; the data of a lifted finger is still returned.
const PointerEventData* EventSystem::pointerData(int pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second.data;
}

}  // namespace engine
