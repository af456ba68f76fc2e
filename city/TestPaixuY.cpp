/*
 * Gathers the sprites afresh on each trigger, then rewrites only their local z.
 */
#include "city/TestPaixuY.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

void TestPaixuY::collect(engine::Transform* t) {
    // An inactive object ends the descent, so active children below it are left out too.
    if (!t->gameObject()->activeInHierarchy()) return;
    for (auto* r : t->gameObject()->GetComponents<engine::SpriteRenderer>()) sprites.push_back(r);
    for (auto* c : t->children()) collect(c);
}

void TestPaixuY::Update() {
    if (!isOK) return;
    isOK = false;
    sprites.clear();
    collect(transform());
    for (auto& s : sprites) {
        auto* t = s->transform();
        const auto p = t->localPosition();
        // Uses the height relative to the sprite's own parent: a local y of 5 gives z 0.5.
        t->setLocalPosition({p.x, p.y, p.y / 10});
    }
}

void TestPaixuY::bindMembers(engine::ClassBinder<TestPaixuY>& b) {
    b.field("isOK", &TestPaixuY::isOK).doc("Set to sort the subtree's sprites once by height (Z = y / 10).");
}

NH_REGISTER_CLASS(TestPaixuY, "TestPaixuY", engine::Behaviour);
