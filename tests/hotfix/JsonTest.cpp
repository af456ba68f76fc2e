// Gameplay classes as targets of the JSON library's generic conversions:
// the three entry points, the value kinds, and malformed or mismatched text.
#include <gtest/gtest.h>

#include "script/ScriptDomain.h"
#include "tests/support/ShellTest.h"

namespace {

// Each test gets a fresh domain with Json.dll loaded. It is released before the base TearDown, so
// it never outlasts the shell it was created under.
class JsonTest : public testsupport::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        domain_ = script::ScriptDomain::Create("json");
        domain_->LoadAssemblyFile(testsupport::binaryDir() + "/fixtures/hotfix/Json.dll");
    }
    void TearDown() override {
        domain_.reset();
        ShellTest::TearDown();
    }
    // Goes through the by-name Invoke with the text as the only argument; whatever the method
    // returns is compared as text.
    std::string call(const char* method, const std::string& json) {
        return script::toText(domain_->Invoke("Fixture.Json", method, {script::Value(json)}));
    }
    std::shared_ptr<script::ScriptDomain> domain_;
};

constexpr const char* kBuilding =
    R"({"name": "boiler", "level": 3, "heat": 2.5, "heated": true, "Owner": "guild",
        "annex": {"name": "shed", "level": 1, "annex": null},
        "floors": [1, 2, 4], "stock": {"coal": 12, "wood": -3}, "unknown": [1, {"x": 2}]})";

TEST_F(JsonTest, ThreeEntryPointsFillScriptClasses) {
    // The annex is written in the middle of its owner with the same fields:
    // shed|1|0|False|none|null||null is the shed, whose missing members stay at 0, False or null.
    // The boiler's own floors, stock and Owner follow. The "unknown" key leaves no trace.
    const std::string expected = "boiler|3|2.5|True|shed|1|0|False|none|null||null|1,2,4|coal=12,wood=-3|guild";
    for (const char* entry : {"FromText", "FromReader", "FromTextReader"})
        EXPECT_EQ(call(entry, kBuilding), expected) << entry;
    // An explicit null and an absent key read alike here: floors is given as null, the other
    // members are left out.
    EXPECT_EQ(call("FromText", R"({"name": null, "floors": null})"), "null|0|0|False|none|null||null");
    EXPECT_EQ(call("Town", R"({"buildings": [{"name": "a"}, {"name": "b", "level": 2}]})"),
              "a|0|0|False|none|null||null;b|2|0|False|none|null||null");
}

TEST_F(JsonTest, MalformedOrMismatchedTextNamesThePath) {
    struct Case {
        const char* json;
        const char* path;
    } cases[] = {
        {R"({"buildings": [{"name": "a"}, {"level": "high"}]})", "buildings[1].level"},
        {R"({"buildings": [{"floors": [1, "two"]}]})", "buildings[0].floors[1]"},
        {R"({"buildings": [{"stock": {"coal": "lots"}}]})", "buildings[0].stock.coal"},
        {R"({"buildings": [{"annex": 5}]})", "buildings[0].annex"},
        {R"({"buildings": [{"name": "a", )", "buildings[0]"},
        {R"({"buildings": [{"name": "a"}})", "buildings"},
    };
    for (const Case& c : cases) {
        const std::string message = call("Error", c.json);
        EXPECT_NE(message.find("Json"), std::string::npos) << c.json << "\n" << message;
        // The closing quote is left out of the search, so the path is matched from its start.
        // Input that breaks off inside the first building is reported at buildings[0], while a
        // wrong closing brace is reported at the list itself.
        EXPECT_NE(message.find(std::string("Path '") + c.path), std::string::npos) << c.json << "\n" << message;
    }
    EXPECT_NE(call("Error", "").find("parsed"), std::string::npos);  // empty text: no object, no error
}

}  // namespace
