/*
 * Restarts a mover's path through a flag: the mover's end callback sets again_, and the next
 * Update clears it and calls begin. LateUpdate separately sets the depth of the child objects.
 */
#include "city/CityRoute.h"

#include "city/CityFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

void CityRoute::Start() {
    mover_ = GetComponent<CityMover>();
    if (!mover_) return;
    // The mover keeps this callback and may outlast the route, so it holds a handle and does
    // nothing once the route is gone.
    mover_->eOnMoveEnd = [self = engine::Handle<CityRoute>(this)] {
        if (!self) return;
        ++self->laps_;
        // Walked again from the next frame, never from inside the mover's
        // own call (a route that ends at once would recurse).
        self->again_ = self->loop;
    };
    begin();
}

void CityRoute::begin() {
    // An empty route is not started, since it would end at once and, with loop set, count a lap
    // every frame.
    if (mover_ && !route.empty()) mover_->BegMove(route);
}

void CityRoute::Update() {
    if (!again_) return;
    again_ = false;
    begin();
}

void CityRoute::LateUpdate() {
    const float z = transform()->position().y / 10;
    for (engine::Transform* child : transform()->children()) {
        engine::Vector3 p = child->localPosition();
        // Subtracting the parent's Z cancels it out: at height 5 and Z 2 the child gets 0.5 - 2 =
        // -1.5.
        p.z = z - transform()->position().z;
        child->setLocalPosition(p);
    }
}

engine::StringList CityRoute::routeText() const {
    engine::StringList out;
    for (const auto& p : route) out.push_back(CityFields::vector2Text(p));
    return out;
}

void CityRoute::setRouteText(engine::StringList v) {
    // Parsed aside first, so one bad text leaves the old route whole.
    std::vector<engine::Vector2> parsed;
    for (const auto& s : v) {
        engine::Vector2 p;
        if (!CityFields::vector2FromText(s, p, "CityRoute.route")) return;
        parsed.push_back(p);
    }
    route = std::move(parsed);
}

void CityRoute::bindMembers(engine::ClassBinder<CityRoute>& b) {
    b.property("route", &CityRoute::routeText, &CityRoute::setRouteText)
        .doc("The route as \"x,y\" points (scene data); the object walks it in order.")
        .field("loop", &CityRoute::loop)
        .doc("Whether the route starts over at its end.");
}

NH_REGISTER_CLASS(CityRoute, "CityRoute", engine::Behaviour);
