/*
 * At start, clones the chosen sprite's object, children included, once for each pair of indices
 * and stands each clone at the world point GameFuncs gives for that pair. Afterwards each press of
 * mouse button 0 runs the mapping the other way, from screen to world to grid indices, and logs
 * the result.
 */
#include "city/Test.h"

#include "city/GameFuncs.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"

engine::Vector3 Test::GetU3DPos(float x, float y) const { return GameFuncs::GetU3DPos(x, y); }

// Undoes a slanted grid in which x - 2y grows with the first index and x + 2y with the second,
// each by 2.6 per step from 1.3. World (2.6, 0.65) gives 1.3 and 3.9, hence vertex (0, 1).
engine::Vector2 Test::GetLogicPos(engine::Vector3 world) const {
    const float X = world.x, Y = world.y;
    const float u = ((X - (Y + Y)) - 1.3f) / 2.6f;
    const float v = ((X + (Y + Y)) - 1.3f) / 2.6f;
    return {float(GameFuncs::RoundHalfEvenToInt(u)), float(GameFuncs::RoundHalfEvenToInt(v))};
}

namespace {
// A copy of a scene object and its children: local placement, tag, layer,
// activation, and every component with its reflected fields. References to
// objects inside the original still point there; the calibration sprites
// hold none.
engine::GameObject* copyOf(const engine::GameObject* original) {
    auto* go = engine::GameObject::Create(original->name());
    go->SetActive(false);  // components wake with their fields set
    go->setTag(original->tag());
    go->setLayer(original->layer());
    const engine::Transform* from = original->transform();
    engine::Transform* to = go->transform();
    to->setLocalPosition(from->localPosition());
    to->setLocalRotation(from->localRotation());
    to->setLocalScale(from->localScale());
    original->forEachComponent([&](engine::Component* c) {
        // The new object already has a transform, and its placement was copied above.
        if (c == from) return;
        const engine::ClassInfo* info = c->classInfo();
        engine::Component* copy = info ? go->AddComponent(info) : nullptr;
        // Climbs from the component's own class through its bases, so inherited fields are copied
        // too. A component without class info is left out.
        for (; copy && info; info = info->base())
            for (const engine::FieldInfo* f : info->fieldOrder)
                if (!f->isStatic && f->get && f->set) f->set(copy, f->get(c));
    });
    for (const engine::Transform* child : from->children())
        copyOf(child->gameObject())->transform()->SetParent(to, false);
    // Comes last, once fields and children are in place, and takes the original's own flag, not
    // whether its parents are active.
    go->SetActive(original->activeSelf());
    return go;
}
}  // namespace

void Test::Start() {
    if (!sprite) return;
    engine::Transform* parent = transform()->parent();
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            engine::GameObject* go = copyOf(sprite->gameObject());
            go->setName(std::to_string(i) + "_" + std::to_string(j));
            // The world position goes in before the parent, and the true argument keeps it there
            // whatever the parent's own placement.
            go->transform()->setPosition(GetU3DPos(float(i), float(j)));
            go->transform()->SetParent(parent, true);
        }
    }
}

void Test::Update() {
    if (!engine::Input::GetMouseButtonDown(0) || !main) return;
    const auto p = engine::Input::mousePosition();
    const auto c = GetLogicPos(main->ScreenToWorldPoint({p.x, p.y, 0}));
    engine::Log::info(std::to_string(int(c.x)) + "," + std::to_string(int(c.y)));
}

void Test::bindMembers(engine::ClassBinder<Test>& b) {
    b.field("count", &Test::count)
        .doc("Vertices per side of the lattice of sprite copies.")
        .field("sprite", &Test::sprite)
        .doc("The sprite copied onto the lattice.")
        .field("main", &Test::main)
        .doc("The camera that turns clicks into grid vertices.");
}

NH_REGISTER_CLASS(Test, "Test", engine::Behaviour);
