/*
 * Checks two scene helper components against small hand-built hierarchies. The first copies a
 * template sprite onto a lattice of cell vertices and converts world points to the nearest vertex;
 * the second rewrites the depth of child sprites from their height when a flag is raised. Both do
 * their work during a frame, so each test sets the fields first, runs one frame and then reads the
 * transforms.
 */
#include "city/GameFuncs.h"
#include "city/Test.h"
#include "city/TestPaixuY.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class DeveloperTest : public testsupport::EngineTest {};

TEST_F(DeveloperTest, CalibrationLatticeAndNearestVertex) {
    auto* parent = GameObject::Create("Lattice");
    auto* go = GameObject::Create("Test");
    go->transform()->SetParent(parent->transform(), false);
    // The leading :: is needed because a test body is a member of a class derived from
    // testing::Test, so plain Test would name that base class.
    auto* t = go->AddComponent<::Test>();
    t->count = 3;
    // The template: scaled, tinted, with a child of its own.
    GameObject* templ = GameObject::Create("Template");
    templ->transform()->setLocalScale({2, 2, 1});
    t->sprite = templ->AddComponent<SpriteRenderer>();
    t->sprite->color = {1, 1, 0, 1};
    GameObject* mark = GameObject::Create("Mark");
    mark->transform()->SetParent(templ->transform(), false);
    mark->transform()->setLocalPosition({0, 0.5f, 0});
    mark->AddComponent<SpriteRenderer>()->color = {0, 0, 1, 1};
    frames(1);
    auto* c = parent->transform()->Find("2_1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->position(), GameFuncs::GetU3DPos(2, 1));
    // The nine are the 3 x 3 copies, named by x and y as in "2_1"; the one is the Test object
    // itself, since the copies become its siblings.
    EXPECT_EQ(parent->transform()->childCount(), 1 + 9);
    EXPECT_EQ(c->localScale(), (Vector3{2, 2, 1}));
    EXPECT_EQ(c->gameObject()->GetComponent<SpriteRenderer>()->color, (Color{1, 1, 0, 1}));
    ASSERT_EQ(c->childCount(), 1);
    Transform* copiedMark = c->Find("Mark");
    ASSERT_NE(copiedMark, nullptr);
    EXPECT_EQ(copiedMark->localPosition(), (Vector3{0, 0.5f, 0}));
    EXPECT_EQ(copiedMark->gameObject()->GetComponent<SpriteRenderer>()->color, (Color{0, 0, 1, 1}));
    EXPECT_EQ(templ->transform()->childCount(), 1);  // the template itself is left as it was
    // Logic coordinate exactly 2.5 goes to 2, 3.5 to 4 (half to even).
    EXPECT_EQ(t->GetLogicPos({2.6f * 2.5f + 1.3f, 0, 0}), (Vector2{2, 2}));
    // At world y = 0 both logic coordinates equal (x / 1.3 - 1) / 2, so x = 10.4 gives 3.5 for
    // each.
    EXPECT_EQ(t->GetLogicPos({2.6f * 3.5f + 1.3f, 0, 0}), (Vector2{4, 4}));
}

TEST_F(DeveloperTest, DepthByHeightOncePerTrigger) {
    auto* root = GameObject::Create("Sprites");
    auto* sorter = root->AddComponent<TestPaixuY>();
    auto* a = GameObject::Create("A");
    a->transform()->SetParent(root->transform(), false);
    a->AddComponent<SpriteRenderer>();
    a->transform()->setLocalPosition({1, 20, 5});
    auto* hidden = GameObject::Create("Hidden");
    hidden->transform()->SetParent(root->transform(), false);
    hidden->AddComponent<SpriteRenderer>();
    hidden->transform()->setLocalPosition({1, 30, 5});
    hidden->SetActive(false);
    frames(1);
    EXPECT_EQ(a->transform()->localPosition().z, 5) << "untouched while isOK is false";
    // The flag is a one-shot trigger that the component clears after the pass. Height 20 becomes
    // depth 2, a tenth; the inactive sprite would get 3 from its height of 30 but is passed over
    // and keeps 5.
    sorter->isOK = true;
    frames(1);
    EXPECT_FALSE(sorter->isOK);
    EXPECT_FLOAT_EQ(a->transform()->localPosition().z, 2);
    EXPECT_EQ(hidden->transform()->localPosition().z, 5);
}

}  // namespace
