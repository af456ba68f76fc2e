/*
 * Builds game objects from JSON scene data and checks the result: fields, references, replacement
 * of the old scene, refusal of bad data, and buttons that call methods by name. The fixture writes
 * scene files and starts the engine on their folder; loadScene then finds a scene by its file name
 * without the extension. Two small components defined here serve as targets, and they are
 * reachable from JSON only through their registration and bound members. The last test needs no
 * engine and checks the parser that turns scene texts into vectors and colours.
 */
#include <chrono>
#include <optional>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"
#include "engine/reflect/Variant.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// A component with fields of each kind scene data can set.
class Settable : public Behaviour {
public:
    int count = 1;
    float speed = 0.5f;
    bool flag = false;
    std::string label = "default";
    Handle<Text> text;
    Handle<GameObject> other;
    std::string seenInAwake;
    // Records what was already set when Awake ran. With label "hi" and a resolved text handle it
    // gives "hi+text"; a reference filled in later would leave plain "hi".
    void Awake() override { seenInAwake = label + (text ? "+text" : ""); }
    // The strings here are the names scene data uses. A name that is not bound, such as "missing"
    // in the fixture's scene, is skipped with a warning.
    static void bindMembers(ClassBinder<Settable>& b) {
        b.field("count", &Settable::count);
        b.field("speed", &Settable::speed);
        b.field("flag", &Settable::flag);
        b.field("label", &Settable::label);
        b.field("text", &Settable::text);
        b.field("other", &Settable::other);
    }
};

// Counts the clicks that reach it.
class Clicks : public Behaviour {
public:
    int hits = 0;
    void Hit() { ++hits; }
    // Binding makes Hit callable by name, which is how a button finds it.
    static void bindMembers(ClassBinder<Clicks>& b) { b.method("Hit", &Clicks::Hit); }
};

class SceneTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Both references point forward: A's component names A's own child and the later object B,
        // neither of which comes before it in the text. The unbound field "missing" and the type
        // "No.Such.Type" are there to show that such faults do not stop the rest from loading.
        testsupport::writeFile(dir_ / "scenes" / "One.json", R"({"objects": [
          {"name": "A", "tag": "T", "position": [1, 2, 3], "components": [
            {"type": "Test.Settable", "fields": {"count": 7, "speed": 2.5, "flag": true, "label": "hi",
              "text": {"ref": "A/Label"}, "other": {"ref": "B"}, "missing": 1}}],
           "children": [{"name": "Label", "active": false, "components": [{"type": "Engine.UI.Text", "fields": {"text": "x"}}]}]},
          {"name": "B", "components": [{"type": "No.Such.Type"}]}
        ]})");
        testsupport::writeFile(dir_ / "scenes" / "Two.json", R"({"objects": [{"name": "C"}]})");
        testsupport::writeFile(dir_ / "scenes" / "Broken.json", R"({"objects": [)");
        // Restarts the engine with the scene folder. Files may also be added after this, as later
        // tests do.
        startEngine({.scenesDir = (dir_ / "scenes").string()});
    }
};

TEST_F(SceneTest, SetsFieldsAndReferencesBeforeCreationCalls) {
    // Succeeds although one field and one component type are unknown; those show up in the log
    // instead.
    ASSERT_TRUE(engine().loadScene("One"));
    auto* s = GameObject::Find("A")->GetComponent<Settable>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, 7);
    EXPECT_FLOAT_EQ(s->speed, 2.5f);
    EXPECT_TRUE(s->flag);
    EXPECT_EQ(s->seenInAwake, "hi+text");
    ASSERT_TRUE(s->text);
    EXPECT_EQ(s->text->text, "x");
    // The label is inactive in the scene data, so a reference must also resolve to an inactive
    // object.
    EXPECT_FALSE(s->text->gameObject()->activeSelf());
    EXPECT_EQ(s->other->name(), "B");
    EXPECT_EQ(s->transform()->position(), (Vector3{1, 2, 3}));
    EXPECT_EQ(s->tag(), "T");
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "no settable field 'missing'"));
    EXPECT_TRUE(expectedError("cannot create component 'No.Such.Type'"));
    EXPECT_EQ(engine().activeSceneName(), "One");
}

TEST_F(SceneTest, LoadingReplacesTheSceneButKeepsSurvivors) {
    // Announced before the load, because scene "One" logs this error each time it is loaded.
    expectError("cannot create component 'No.Such.Type'");  // the fixture's scene "One"
    ASSERT_TRUE(engine().loadScene("One"));
    GameObject* survivor = GameObject::Create("Survivor");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(survivor->transform());
    DontDestroyOnLoad(survivor);
    DontDestroyOnLoad(child);  // not a root: refused with a warning
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "only works for root objects"));

    ASSERT_TRUE(engine().loadScene("Two"));
    EXPECT_EQ(GameObject::Find("A"), nullptr);
    EXPECT_NE(GameObject::Find("C"), nullptr);
    // Compares pointers, so the child must be the same object as before and not a rebuilt one. It
    // survived through its parent, since its own request was refused.
    EXPECT_EQ(GameObject::Find("Survivor/Child"), child);
}

TEST_F(SceneTest, BackgroundLoadCompletesInALaterFrame) {
    auto op = engine().loadSceneAsync("Two");
    EXPECT_FALSE(op->isDone());
    // Reading happens in the background but completion needs a frame, so the loop alternates short
    // sleeps with frames. The limit of 2000 rounds, at least two seconds of sleeping, keeps a load
    // that never finishes from hanging the test.
    for (int i = 0; i < 2000 && !op->isDone(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(op->isDone());
    EXPECT_NE(GameObject::Find("C"), nullptr);
}

TEST_F(SceneTest, MissingOrDamagedSceneDataIsAnErrorAndKeepsTheScene) {
    ASSERT_TRUE(engine().loadScene("Two"));
    EXPECT_FALSE(engine().loadScene("Nope"));
    EXPECT_FALSE(engine().loadScene("Broken"));
    EXPECT_TRUE(expectedError("Scene 'Nope' couldn't be loaded"));
    EXPECT_TRUE(expectedError("Scene 'Broken' couldn't be loaded"));
    // Neither the absent file nor the broken one has removed scene "Two".
    EXPECT_NE(GameObject::Find("C"), nullptr);
    // Well-formed JSON of the wrong shape: checked whole before the old scene goes.
    testsupport::writeFile(dir_ / "scenes" / "Shapeless.json", R"({"objects": [{"name": "ok"}, {"layer": "x"}]})");
    // The first object is valid and only the second is not, so a loader that checked while
    // building would have left "ok" behind. The error gives the path to the bad value,
    // objects[1].layer.
    EXPECT_FALSE(engine().loadScene("Shapeless"));
    EXPECT_TRUE(expectedError("Scene 'Shapeless' couldn't be loaded: " + (dir_ / "scenes" / "Shapeless.json").string() +
                              ": objects[1].layer: expected a whole number"));
    EXPECT_NE(GameObject::Find("C"), nullptr);
    EXPECT_EQ(GameObject::Find("ok"), nullptr);
    // The same during a frame (the load waits for the frame's end).
    EXPECT_FALSE(engine().loadSceneAsync("Shapeless")->isDone() && GameObject::Find("ok"));
    // Gives the background load several frames to end in its refusal; the current scene must still
    // be there.
    frames(3);
    EXPECT_NE(GameObject::Find("C"), nullptr);
}

TEST_F(SceneTest, SceneDataOfTheWrongShapeBuildsNothing) {
    // The object count is the measure for "nothing built": it also catches an object that was
    // created without the expected name.
    const size_t before = engine().objects().size();
    for (const char* bad :
         {R"({"objects": [{"name": 5}]})", R"({"objects": [3]})", R"([1])",
          R"({"objects": [{"name": "Ok", "children": [{"name": "Kid"}, 7]}]})",
          R"({"objects": [{"name": "Ok", "layer": "eight"}]})",
          R"({"objects": [{"components": [{"type": "Test.Settable", "fields": {"text": {"ref": 1}}}]}]})"}) {
        // Clears the log each round, so the check below cannot be met by the message of an earlier
        // case.
        log_.clear();
        EXPECT_TRUE(engine().instantiateSceneData(nlohmann::json::parse(bad)).empty()) << bad;
        EXPECT_TRUE(log_.contains(LogLevel::Error, "scene data couldn't be used: ")) << bad;
        // Lets a frame pass before counting, so that objects appearing late would be noticed too.
        frames(1);
        EXPECT_EQ(engine().objects().size(), before) << bad;
    }
    // Building recurses once a level: a deep tree is refused before it starts.
    std::string deep = R"({"name": "Ok"})";
    // Wraps the innermost object 100 times, which gives 101 levels of objects against a limit of
    // 64.
    for (int i = 0; i < 100; ++i) deep = R"({"name": "Ok", "children": [)" + deep + "]}";
    log_.clear();
    EXPECT_TRUE(engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [)" + deep + "]}")).empty());
    EXPECT_TRUE(log_.contains(LogLevel::Error, "nested deeper than 64 levels"));
    // Leaves none of the errors provoked here in the log when the test ends.
    log_.clear();
}

TEST_F(SceneTest, ReflectionCallsMethodsAndConvertsArguments) {
    GameObject* go = GameObject::Create("s");
    auto* slider = go->AddComponent<Slider>();
    const ClassInfo* info = slider->classInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->name, "Engine.UI.Slider");
    EXPECT_TRUE(info->isA(ClassDB::find("Engine.Behaviour")));
    const FieldInfo* value = info->findField("value");
    ASSERT_NE(value, nullptr);
    // The integer 3 is converted to the field's float type and goes through the slider's setter.
    // Setting counts as successful even though the setter limits the value to 1.
    EXPECT_TRUE(value->set(slider, Variant(int64_t{3})));
    EXPECT_FLOAT_EQ(slider->value(), 1.0f) << "clamped by the setter";
    // Text that is no number cannot be converted, so set reports false.
    EXPECT_FALSE(value->set(slider, Variant(std::string("text"))));
    EXPECT_NE(info->findField("enabled"), nullptr) << "inherited from Behaviour";
}

// A button wired in scene data calls its target's method by name, only while
// it is active, enabled and interactable.
TEST_F(SceneTest, ButtonsWiredInSceneDataCallTheirTarget) {
    // One button is wired correctly, one names a method its target lacks, and one has a method but
    // no target.
    testsupport::writeFile(dir_ / "scenes" / "Buttons.json", R"({"objects": [
      {"name": "Counter", "components": [{"type": "Test.Clicks"}]},
      {"name": "Panel", "children": [
        {"name": "Hit", "components": [{"type": "Engine.UI.Button", "fields": {"target": {"ref": "Counter"}, "method": "Hit"}}]},
        {"name": "Wrong", "components": [{"type": "Engine.UI.Button", "fields": {"target": {"ref": "Counter"}, "method": "Nope"}}]},
        {"name": "Loose", "components": [{"type": "Engine.UI.Button", "fields": {"method": "Hit"}}]}]}
    ]})");
    ASSERT_TRUE(engine().loadScene("Buttons"));
    frames(1);
    auto* counter = GameObject::Find("Counter")->GetComponent<Clicks>();
    auto button = [](const char* path) { return GameObject::Find(path)->GetComponent<Button>(); };
    EXPECT_TRUE(button("Panel/Hit")->Click());
    EXPECT_EQ(counter->hits, 1);

    // Each condition is switched off alone and restored before the next, so each refusal below has
    // a single cause.
    button("Panel/Hit")->interactable = false;
    EXPECT_FALSE(button("Panel/Hit")->Click());
    button("Panel/Hit")->interactable = true;
    button("Panel/Hit")->setEnabled(false);
    EXPECT_FALSE(button("Panel/Hit")->Click());
    button("Panel/Hit")->setEnabled(true);
    GameObject* panel = GameObject::Find("Panel");
    // Keeps the pointer from before the panel is switched off, so the check does not depend on
    // whether Find reaches inactive objects.
    Button* hit = button("Panel/Hit");
    panel->SetActive(false);
    EXPECT_FALSE(hit->Click()) << "inactive in the hierarchy";
    // Still 1: none of the three refused clicks reached the counter.
    EXPECT_EQ(counter->hits, 1);
    panel->SetActive(true);

    // Click reports whether a method was called, so a button without a usable target gives false
    // and a warning, not an error.
    EXPECT_FALSE(button("Panel/Wrong")->Click());
    EXPECT_FALSE(button("Panel/Loose")->Click());
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "ui event: no component with method 'Nope' on 'Counter'"));
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "ui event: no component with method 'Hit' on a missing target"));
    // Works again once everything is restored, which shows that the earlier refusals left nothing
    // behind.
    EXPECT_TRUE(button("Panel/Hit")->Click());
    EXPECT_EQ(counter->hits, 2);
}

}  // namespace

// The string is the type name the scene texts use. Without the registration the loader would treat
// it like "No.Such.Type".
NH_REGISTER_CLASS(Settable, "Test.Settable", engine::Behaviour);
NH_REGISTER_CLASS(Clicks, "Test.Clicks", engine::Behaviour);

namespace {

// The one parser of scene texts, in every form scene data, templates, the UI
// and the city's gameplay texts give vectors and colours in.
TEST(SceneTextTest, ReadsEveryFormOfVectorsAndColoursAndRefusesTheRest) {
    // Each text is read as both vector types. Two numbers fit both, with z set to 0 for Vector3;
    // three fit only Vector3, because a surplus number is refused and not dropped. Brackets are
    // optional but must be closed, and white space, even a line break, may surround the numbers.
    const struct {
        const char* text;
        std::optional<Vector3> v3;
        std::optional<Vector2> v2;
    } vectors[] = {
        {"[1, 2, 3]", Vector3{1, 2, 3}, std::nullopt},
        {"[0.5, -1]", Vector3{0.5f, -1, 0}, Vector2{0.5f, -1}},
        {"1, 2, 3", Vector3{1, 2, 3}, std::nullopt},  // gameplay code's "x,y,z"
        {" 1.5,2 ", Vector3{1.5f, 2, 0}, Vector2{1.5f, 2}},
        {"[1e2,\n 2E-1]", Vector3{100, 0.2f, 0}, Vector2{100, 0.2f}},
        {"[1]", std::nullopt, std::nullopt},
        {"[1, 2, 3, 4]", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"[]", std::nullopt, std::nullopt},
        {"nope", std::nullopt, std::nullopt},
        {"1,,2", std::nullopt, std::nullopt},
        {"[1, 2", std::nullopt, std::nullopt},
        {"[1, \"2\"]", std::nullopt, std::nullopt},
        {"[[1], 2]", std::nullopt, std::nullopt},
        {"inf, 1", std::nullopt, std::nullopt},
        {"nan, 1", std::nullopt, std::nullopt},
        {"1e300, 1", std::nullopt, std::nullopt},  // no float holds it
        {"+1, 2", std::nullopt, std::nullopt},
    };
    for (const auto& c : vectors) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SceneText<Vector3>::parse(c.text), c.v3);
        EXPECT_EQ(SceneText<Vector2>::parse(c.text), c.v2);
    }

    // Three numbers get an alpha of 1, four set it. The hex form needs the # and exactly six or
    // eight digits: in "#FF800040" the pairs are 255, 128, 0 and 64. "#-f8000" has the right
    // length, so it shows that a sign is not taken for a digit.
    const struct {
        const char* text;
        std::optional<Color> color;
    } colours[] = {
        {"[1, 0.5, 0]", Color{1, 0.5f, 0, 1}},
        {"[1, 0.5, 0, 0.25]", Color{1, 0.5f, 0, 0.25f}},
        {"1, 0.5, 0", Color{1, 0.5f, 0, 1}},
        {"#ff8000", Color32{255, 128, 0, 255}.toColor()},
        {"#FF800040", Color32{255, 128, 0, 64}.toColor()},
        {"[1, 0]", std::nullopt},
        {"[1, 0, 0, 1, 1]", std::nullopt},
        {"#ff80", std::nullopt},
        {"#ff800g", std::nullopt},
        {"#-f8000", std::nullopt},
        {"ff8000", std::nullopt},
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(SceneText<Color>::parse(c.text), c.color);
    }

    // Scene data hands flat arrays over as their items; a text item is no number.
    EXPECT_EQ(fromVariant<Vector2>(Variant(StringList{"3", "4.5"})), (Vector2{3, 4.5f}));
    // Three items leave alpha at 1, as in the text form.
    EXPECT_EQ(fromVariant<Color>(Variant(StringList{"0", "1", "0"})), (Color{0, 1, 0, 1}));
    // One unreadable item refuses the whole vector; no partial value comes back.
    EXPECT_EQ(fromVariant<Vector2>(Variant(StringList{"3", "four"})), std::nullopt);
    // What format writes, parse reads back.
    EXPECT_EQ(SceneText<Color>::parse(SceneText<Color>::format({0.25f, 0.5f, 0.75f, 1})),
              (Color{0.25f, 0.5f, 0.75f, 1}));
}

}  // namespace
