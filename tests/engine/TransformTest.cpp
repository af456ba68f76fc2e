/*
 * Checks how transforms combine along a parent chain: world against local placement when a parent
 * is set, refusal of cycles, and activity inherited from above. Every object is created in the
 * fixture's engine, and positions are compared with a small tolerance.
 */
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// The tolerance absorbs float rounding, since a quarter turn does not come out exact.
void expectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}

class TransformTest : public testsupport::EngineTest {};

TEST_F(TransformTest, ParentingKeepsOrResetsTheWorldPlacement) {
    Transform* parent = GameObject::Create("p")->transform();
    parent->setLocalPosition({10, 0, 0});
    parent->setLocalScale({2, 2, 2});
    parent->setLocalEulerAngles({0, 0, 90});

    Transform* kept = GameObject::Create("kept")->transform();
    kept->setPosition({1, 2, 3});
    // Keeping the world placement rewrites the local one: (1,2,3) less (10,0,0) is (-9,2,3),
    // turned back by 90 degrees (2,9,3), and halved (1,4.5,1.5).
    kept->SetParent(parent, true);
    expectNear(kept->position(), {1, 2, 3});
    expectNear(kept->lossyScale(), {1, 1, 1});

    Transform* local = GameObject::Create("local")->transform();
    local->setLocalPosition({1, 0, 0});
    local->SetParent(parent, false);
    expectNear(local->localPosition(), {1, 0, 0});
    // Rotated 90 degrees about z and scaled by 2: (1,0,0) lands at (10,2,0).
    expectNear(local->position(), {10, 2, 0});
    expectNear(parent->InverseTransformPoint(local->position()), {1, 0, 0});
}

TEST_F(TransformTest, RefusesACycleAndDeactivatesWithAnInactiveParent) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    b->transform()->SetParent(a->transform());
    // Would make a the child of its own child, so the call changes nothing and a stays a root.
    a->transform()->SetParent(b->transform());
    EXPECT_EQ(a->transform()->parent(), nullptr);
    EXPECT_TRUE(expectedError("its own descendant"));

    a->SetActive(false);
    EXPECT_TRUE(b->activeSelf());
    EXPECT_FALSE(b->activeInHierarchy());
    EXPECT_EQ(b->transform()->path(), "a/b");
}

}  // namespace
