/*
 * Parses JSON text into object templates, makes copies of them, and checks that the copies are
 * independent and that bad text is refused with a reason. The test component is registered at the
 * end under "Test.Linked", the type name the JSON uses, and it binds its fields by name so that
 * the template can fill them. A reference inside the template has to lead each copy to its own
 * child, not to the template or to another copy.
 */
#include <gtest/gtest.h>

#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/reflect/ClassDB.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class Linked : public Behaviour {
public:
    Handle<GameObject> target;
    float speed = 1;
    static void bindMembers(ClassBinder<Linked>& b) {
        b.field("target", &Linked::target);
        b.field("speed", &Linked::speed);
    }
};

class ObjectTemplateTest : public testsupport::EngineTest {};

// The ref path begins with the root's own name, while the Find calls in the test start below the
// root and so use "Barrel/Tip".
constexpr const char* kTurret = R"({"name": "Turret", "position": [1, 2, 0], "components": [
    {"type": "Test.Linked", "fields": {"target": {"ref": "Turret/Barrel/Tip"}, "speed": 3}}],
  "children": [{"name": "Barrel", "children": [{"name": "Tip", "position": [0, 1, 0]}]}]})";

TEST_F(ObjectTemplateTest, EachCopyPointsIntoItself) {
    std::string error;
    auto tpl = ObjectTemplate::Parse(kTurret, error);
    ASSERT_NE(tpl, nullptr) << error;
    EXPECT_EQ(tpl->name(), "Turret");
    GameObject* a = tpl->Instantiate();
    GameObject* b = tpl->Instantiate();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name(), "Turret(Clone)");
    auto* la = a->GetComponent<Linked>();
    auto* lb = b->GetComponent<Linked>();
    ASSERT_TRUE(la && lb);
    EXPECT_EQ(la->speed, 3);
    EXPECT_EQ(la->target.get(), a->transform()->Find("Barrel/Tip")->gameObject());
    EXPECT_EQ(lb->target.get(), b->transform()->Find("Barrel/Tip")->gameObject());
    EXPECT_NE(la->target.get(), lb->target.get());
    // Changing a copy leaves the template and the other copy alone.
    la->speed = 9;
    // Tip goes with its parent Barrel. The checks that follow then show that c is built from the
    // template, not from a, and that lb never pointed into a.
    DestroyImmediate(a->transform()->Find("Barrel")->gameObject());
    GameObject* c = tpl->Instantiate(b->transform());
    EXPECT_EQ(c->GetComponent<Linked>()->speed, 3);
    EXPECT_EQ(c->transform()->parent(), b->transform());
    EXPECT_NE(c->transform()->Find("Barrel/Tip"), nullptr);
    EXPECT_NE(lb->target.get(), nullptr);
}

TEST_F(ObjectTemplateTest, BadTemplatesAreRefusedWithTheReason) {
    // Each pair holds the JSON and a fragment that the error must contain, so the wording around
    // it is free to change.
    const std::pair<const char*, const char*> cases[] = {
        {"{", "not valid JSON"},
        {R"([1])", "root object with a name"},
        {R"({"objects": [{"name": "a"}, {"name": "b"}]})", "exactly one root"},
        {R"({"name": "a", "layer": "x"})", "wrong type"},
        {R"({"name": "a", "position": ["x"]})", "not a number"},
        {R"({"name": "a", "components": [{"fields": {}}]})", "no type name"},
        {R"({"name": "a", "components": [{"type": "T", "fields": {"f": {"ref": 3}}}]})", "not a path"},
        {R"({"name": "a", "children": {"name": "b"}})", "children is not an array"},
    };
    for (auto& [json, why] : cases) {
        std::string error;
        EXPECT_EQ(ObjectTemplate::Parse(json, error), nullptr) << json;
        EXPECT_NE(error.find(why), std::string::npos) << json << ": " << error;
    }
    std::string deep;
    // Each round opens one object and one array, which the "]}" loop closes again. The text is
    // therefore valid JSON, and only its 101 nested objects can get it refused.
    for (int i = 0; i < 100; ++i) deep += R"({"name": "n", "children": [)";
    deep += R"({"name": "leaf"})";
    for (int i = 0; i < 100; ++i) deep += "]}";
    std::string error;
    EXPECT_EQ(ObjectTemplate::Parse(deep, error), nullptr);
    EXPECT_NE(error.find("deeper"), std::string::npos);
}

}  // namespace

NH_REGISTER_CLASS(Linked, "Test.Linked", engine::Behaviour);
