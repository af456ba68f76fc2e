/*
 * Start builds the lattice through GetU3DPos, and a click goes the other way: Update turns the
 * screen point into a world point and GetLogicPos turns that into a vertex.
 */
#include "city/Test.h"

#include "city/GameFuncs.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Log.h"

engine::Vector3 Test::GetU3DPos(float x, float y) const { return GameFuncs::GetU3DPos(x, y); }

// Solves x - 2y = 2.6u + 1.3 and x + 2y = 2.6v + 1.3 for the vertex (u, v); z is ignored. World
// (2.6, 0.65) gives u = (1.3 - 1.3) / 2.6 = 0 and v = (3.9 - 1.3) / 2.6 = 1, so vertex (0, 1).
engine::Vector2 Test::GetLogicPos(engine::Vector3 world) const {
    const float X = world.x, Y = world.y;
    const float u = ((X - (Y + Y)) - 1.3f) / 2.6f;
    const float v = ((X + (Y + Y)) - 1.3f) / 2.6f;
    return {float(GameFuncs::RoundHalfEvenToInt(u)), float(GameFuncs::RoundHalfEvenToInt(v))};
}

void Test::Start() {
    if (!sprite) return;
    // The copies become siblings of this object, not its children.
    engine::Transform* parent = transform()->parent();
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            auto* go = engine::GameObject::Create(std::to_string(i) + "_" + std::to_string(j));
            auto* r = go->AddComponent<engine::SpriteRenderer>();
            r->sprite = sprite->sprite;
            r->color = sprite->color;
            go->transform()->setPosition(GetU3DPos(float(i), float(j)));
            go->transform()->SetParent(parent, true);
        }
    }
}

void Test::Update() {
    if (!engine::Input::GetMouseButtonDown(0) || !main) return;
    const auto p = engine::Input::mousePosition();
    const auto c = GetLogicPos(main->ScreenToWorldPoint({p.x, p.y, 0}));
    // The coordinates are already whole, so the casts only drop the decimals from the text.
    engine::Log::info(std::to_string(int(c.x)) + "," + std::to_string(int(c.y)));
}

void Test::bindMembers(engine::ClassBinder<Test>& b) {
    b.field("count", &Test::count).field("sprite", &Test::sprite).field("main", &Test::main);
}

NH_REGISTER_CLASS(Test, "Test", engine::Behaviour);
