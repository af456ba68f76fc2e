/*
 * Casts rays at box and sphere colliders and checks which one is hit, where, and at what distance.
 * The tests place objects through the fixture's add or through scene data, then ask
 * Physics::Raycast for a plain yes or no or for a RaycastHit. The expected numbers rest on the
 * default box of size 1 around its object's position, whose near face lies half a unit before it.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class PhysicsTest : public testsupport::EngineTest {
protected:
    // Returns the component and not its object, because the tests compare it with hit.collider and
    // change its fields afterwards.
    template <class C>
    C* add(const char* name, Vector3 position, int layer = 0) {
        GameObject* go = engine().createObject(name);
        go->transform()->setPosition(position);
        go->setLayer(layer);
        return go->AddComponent<C>();
    }
};

void expectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(PhysicsTest, NearestHitGivesPointNormalDistanceAndCollider) {
    auto* nearBox = add<BoxCollider>("near", {0, 0, 5});
    auto* farSphere = add<SphereCollider>("far", {0, 0, 10});
    farSphere->radius = 1;

    RaycastHit hit;
    // The direction has length 2, yet the distance is in world units: the near face is at 5 - 0.5
    // = 4.5.
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 2}), hit));
    EXPECT_EQ(hit.collider, nearBox);
    EXPECT_EQ(hit.transform(), nearBox->transform());
    EXPECT_NEAR(hit.distance, 4.5f, 1e-5f);
    expectNear(hit.point, {0, 0, 4.5f});
    expectNear(hit.normal, {0, 0, -1});

    // The sphere from the side: entry point and outward normal.
    ASSERT_TRUE(Physics::Raycast(Ray({-5, 0, 10}, {1, 0, 0}), hit));
    EXPECT_EQ(hit.collider, farSphere);
    // The centre is 5 away and the radius is 1, so the ray enters at 5 - 1 = 4.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-5f);
    expectNear(hit.normal, {-1, 0, 0});
}

TEST_F(PhysicsTest, MaxDistanceMissesAndParallelRaysOutsideMiss) {
    add<BoxCollider>("box", {0, 0, 5});
    // The face is at 4.5: a limit of 4 falls short, while a limit of exactly 4.5 still counts as a
    // hit.
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 4.0f));
    EXPECT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), 4.5f));
    EXPECT_FALSE(Physics::Raycast(Ray({2, 0, 0}, {0, 0, 1})));   // passes beside it
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 10}, {0, 0, 1})));  // points away
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 5}, {0, 0, 1})));   // starts inside
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 0})));   // no direction
}

TEST_F(PhysicsTest, LayerMaskSelectsColliders) {
    auto* front = add<BoxCollider>("front", {0, 0, 2}, 8);
    auto* back = add<BoxCollider>("back", {0, 0, 6}, 9);
    // The nearest of the three, but on layer 2, which DefaultRaycastLayers leaves out; of the
    // masks below only AllLayers reaches it.
    auto* ignored = add<BoxCollider>("ignored", {0, 0, 1}, 2);
    const Ray ray({0, 0, -1}, {0, 0, 1});
    struct Case {
        int mask;
        Collider* expected;
    };
    // The last mask names a layer that none of the colliders is on, so the ray passes through all
    // three.
    for (const Case& c : {Case{Physics::DefaultRaycastLayers, front}, Case{1 << 9, back}, Case{1 << 8 | 1 << 9, front},
                          Case{Physics::AllLayers, ignored}, Case{1 << 3, nullptr}}) {
        RaycastHit hit;
        const bool any = Physics::Raycast(ray, hit, 100, c.mask);
        EXPECT_EQ(any, c.expected != nullptr) << "mask " << c.mask;
        if (any) {
            EXPECT_EQ(hit.collider, c.expected) << "mask " << c.mask;
        }
    }
}

TEST_F(PhysicsTest, InactiveObjectsAndDisabledCollidersAreSkipped) {
    auto* box = add<BoxCollider>("box", {0, 0, 5});
    const Ray ray({0, 0, 0}, {0, 0, 1});
    box->setEnabled(false);
    EXPECT_FALSE(Physics::Raycast(ray));
    // Switched on again before the object is switched off, so that each of the two states is shown
    // to be enough by itself.
    box->setEnabled(true);
    box->gameObject()->SetActive(false);
    EXPECT_FALSE(Physics::Raycast(ray));
}

TEST_F(PhysicsTest, BoxFollowsRotationScaleAndCentre) {
    auto* box = add<BoxCollider>("box", {0, 0, 10});
    box->size = {2, 2, 2};
    // The offset is in local space, so the z scale of 3 below turns it into 3 world units and
    // moves the centre from 10 to 13.
    box->center = {0, 0, 1};
    box->transform()->setLocalScale({1, 1, 3});  // local z half-extent 1 -> 3 world units
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1}), hit));
    EXPECT_NEAR(hit.distance, 10 + 3 - 3, 1e-4f);  // centre at z 13, half depth 3

    // Rotated 45 degrees about y: a ray along x meets a corner-facing side.
    box->center = {};
    box->transform()->setLocalScale({1, 1, 1});
    box->transform()->setLocalEulerAngles({0, 45, 0});
    // z 10.5 passes half a unit beside the centre, so the ray meets the inside of a face and not
    // the edge at z 10, where the normal would be ambiguous.
    ASSERT_TRUE(Physics::Raycast(Ray({-5, 0, 10.5f}, {1, 0, 0}), hit));
    // The face is at distance 1 from the centre along its normal (-1, 0, ±1)/√2.
    EXPECT_NEAR(hit.normal.x, -std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(std::abs(hit.normal.z), std::sqrt(0.5f), 1e-4f);
    // Seen from above, the turned box has the outline |x| + |z - 10| = √2, so at z 10.5 the ray
    // enters at x = 0.5 - 1.414 = -0.914.
    EXPECT_NEAR(std::abs(hit.point.x) + std::abs(hit.point.z - 10), std::sqrt(2.0f), 1e-4f);
}

TEST_F(PhysicsTest, CollidersFromSceneData) {
    // The centre is given with two numbers only; the missing z is read as 0.
    engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [
        {"name": "Building", "layer": 8, "position": [3, 0, 0],
         "components": [{"type": "Engine.BoxCollider", "fields": {"size": [2, 4, 2], "center": [0, 1]}}]},
        {"name": "Ball", "position": [0, 0, 20],
         "components": [{"type": "Engine.SphereCollider", "fields": {"radius": 2, "enabled": false}}]}]})"));
    auto* box = GameObject::Find("Building")->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->size, (Vector3{2, 4, 2}));
    EXPECT_EQ(box->center, (Vector3{0, 1, 0}));
    auto* ball = GameObject::Find("Ball")->GetComponent<SphereCollider>();
    EXPECT_FALSE(ball->enabled());
    EXPECT_FLOAT_EQ(ball->radius, 2);
    RaycastHit hit;
    // The box spans y from 1 - 2 to 1 + 2, so a ray at 2.5 hits only if both size and centre came
    // from the scene: without the centre the top would be at 2, with the default size at 1.5.
    ASSERT_TRUE(Physics::Raycast(Ray({3, 2.5f, -10}, {0, 0, 1}), hit, 100, 1 << 8));
    EXPECT_EQ(hit.collider, box);
    EXPECT_FALSE(Physics::Raycast(Ray({0, 0, 0}, {0, 0, 1})));  // the ball's collider is off

    log_.clear();
    engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [
        {"name": "Bad", "components": [{"type": "Engine.BoxCollider", "fields": {"size": [1, "x", 2]}}]}]})"));
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "BoxCollider.size does not fit"));
    // One bad element rejects the whole vector: the 2 that did fit is not taken over, and the
    // default stays.
    EXPECT_EQ(GameObject::Find("Bad")->GetComponent<BoxCollider>()->size, (Vector3{1, 1, 1}));
}

}  // namespace
