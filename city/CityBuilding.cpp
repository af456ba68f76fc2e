/*
 * Finds a building's parts by child name and works out the point above its roof. The renderer
 * getters go through child and yield null when the child or its SpriteRenderer is missing, so
 * callers must check. Nothing is cached: each call searches the children again.
 */
#include "city/CityBuilding.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

engine::GameObject* CityBuilding::child(const char* name) const {
    engine::Transform* t = transform()->Find(name);
    return t ? t->gameObject() : nullptr;
}

namespace {
engine::SpriteRenderer* rendererOf(engine::GameObject* go) {
    return go ? go->GetComponent<engine::SpriteRenderer>() : nullptr;
}
}  // namespace

engine::SpriteRenderer* CityBuilding::body() const { return rendererOf(child("Body")); }
engine::SpriteRenderer* CityBuilding::light() const { return rendererOf(child("Light")); }
engine::SpriteRenderer* CityBuilding::snow() const { return rendererOf(child("Snow")); }

engine::Vector3 CityBuilding::topPoint() const {
    engine::Vector3 p = transform()->position();
    float h = 1.6f * float(size);
    // The sprite's height above its pivot, in world units: height 256, pivot y 56 and 100 pixels
    // per unit give 2.0, and the point lies 2.15 above the origin. Without a sprite the height
    // comes from the size, 3.2 for size 2.
    if (auto* b = body(); b && b->sprite)
        h = (b->sprite->rect.height - b->sprite->pivot.y) /
            (b->sprite->pixelsPerUnit > 0 ? b->sprite->pixelsPerUnit : 100.0f);
    p.y += h + 0.15f;
    return p;
}

void CityBuilding::bindMembers(engine::ClassBinder<CityBuilding>& b) {
    b.field("bID", &CityBuilding::bID)
        .doc("The building's id, as the game server names it.")
        .field("typeID", &CityBuilding::typeID)
        .doc("The building's type; 1 is a boiler, a large heat source.")
        .field("pos_x", &CityBuilding::pos_x)
        .doc("X of the building's cell.")
        .field("pos_y", &CityBuilding::pos_y)
        .doc("Y of the building's cell.")
        .field("level", &CityBuilding::level)
        .doc("The building's level.")
        .field("size", &CityBuilding::size)
        .doc("The building's size in cells per side.");
}

NH_REGISTER_CLASS(CityBuilding, "CityBuilding", engine::Behaviour);
