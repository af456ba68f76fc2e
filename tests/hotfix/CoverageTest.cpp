// Every member that a shell or engine class declares in the reflection
// registry has a public counterpart in the managed API (GameWork.dll), and
// the members the gameplay code is promised are among them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/reflect/ClassDB.h"
#include "script/ScriptDomain.h"
#include "tests/support/ShellTest.h"

namespace {

// Members the shell keeps to itself: none, every registered member is
// reachable from gameplay code.
const std::set<std::string> kReservedToShell = {};

class CoverageTest : public testsupport::ShellTest {};

std::string line(const std::string& type, const std::string& member, int args, const std::string& types = "",
                 const std::string& names = "") {
    std::string out = type + "|" + member + "|" + std::to_string(args);
    if (!types.empty()) out += "|" + types + (args > 0 ? "|" + names : "");
    return out + "\n";
}

std::string typeName(const engine::ManagedType& t) {
    if (!t.name.empty() && t.name != "[]") return t.name;
    const engine::ClassInfo* info = engine::ClassDB::of(t.objectType);
    return (info ? info->name : "Engine.Object") + (t.name == "[]" ? "[]" : "");
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ",") + p;
    return out;
}

// Values of any kind by design (the conversions' argument, the tests on plain objects).
const std::set<std::string> kAnyValue = {"GameWork.Util.Int", "GameWork.Util.Long", "GameWork.Util.Float",
                                         "GameWork.Util.IsNull", "GameWork.Util.IsType"};

// Every registered member except the pieces of hand-written members ("__")
// and the fields only scene data sets is for gameplay code: it has a managed
// counterpart of its declared types and parameter names, none of those types
// is a raw value (object) or a scene text standing for a value, and it has a
// summary (a setter shares its getter's).
TEST_F(CoverageTest, EveryRegisteredMemberHasAManagedCounterpart) {
    std::string lines, untyped, undocumented;
    size_t members = 0;
    for (const engine::ClassInfo* c : engine::ClassDB::all()) {
        if (c->name.rfind("Fixture.", 0) == 0) continue;  // classes of the tests themselves
        auto hasGetter = [c](const std::string& setter) {
            for (const engine::MethodInfo* m : c->methodOrder)
                if (m->name == "get_" + setter.substr(4)) return true;
            return false;
        };
        for (const engine::FieldInfo* f : c->fieldOrder) {
            if (kReservedToShell.count(c->name + "." + f->name)) continue;
            const bool gameplay = !f->sceneData && f->name.rfind("__", 0) != 0;
            const bool hand = f->exposure == engine::Exposure::HandWritten;
            lines += line(c->name, f->name, -1, gameplay && !hand ? typeName(f->type) : "");
            if (gameplay && !hand && (f->type.sceneText || typeName(f->type) == "object"))
                untyped += c->name + "." + f->name + "\n";
            if (gameplay && f->summary.empty()) undocumented += c->name + "." + f->name + "\n";
            ++members;
        }
        for (const engine::MethodInfo* m : c->methodOrder) {
            if (kReservedToShell.count(c->name + "." + m->name)) continue;
            std::vector<std::string> types{typeName(m->result)};
            bool raw = m->result.sceneText || types[0] == "object";
            for (const auto& p : m->params) {
                types.push_back(typeName(p));
                raw = raw || p.sceneText || (types.back() == "object" && !kAnyValue.count(c->name + "." + m->name));
            }
            const bool gameplay = m->name.rfind("__", 0) != 0;
            // Static get_/set_ pairs are properties in C#, checked under their accessors' names.
            const bool setter = m->isStatic && m->name.rfind("set_", 0) == 0 && m->argCount == 1;
            lines += line(c->name, m->name, m->argCount, gameplay ? joined(types) : "",
                          !gameplay ? ""
                          : setter  ? "value"
                                    : joined(m->paramNames));
            if (gameplay && raw) untyped += c->name + "." + m->name + "\n";
            const bool sharesGetter = m->name.rfind("set_", 0) == 0 && hasGetter(m->name);
            if (gameplay && m->summary.empty() && !sharesGetter) undocumented += c->name + "." + m->name + "\n";
            ++members;
        }
    }
    EXPECT_EQ(untyped, "");
    EXPECT_EQ(undocumented, "");
    EXPECT_GT(members, 500u);
    auto domain = script::ScriptDomain::Create("coverage");
    domain->LoadAssemblyFile(testsupport::binaryDir() + "/fixtures/hotfix/Coverage.dll");
    EXPECT_EQ(script::toText(domain->Invoke("Fixture.Coverage", "Missing", {script::Value(lines)})), "");
    // The check itself: a boxed result, a vector as text or a lost name is missing.
    const std::string wrong = line("GameWork.Util", "Int", 1, "object,object", "o") +
                              line("GameWork.MainCameraCtrl", "logicPos", -1, "string") +
                              line("GameWork.Util", "Int", 1, "int,object", "a0");
    EXPECT_EQ(script::toText(domain->Invoke("Fixture.Coverage", "Missing", {script::Value(wrong)})), wrong);
    EXPECT_EQ(script::toText(domain->Invoke("Fixture.Coverage", "Missing",
                                            {script::Value(line("GameWork.Util", "Int", 1, "int,object", "o"))})),
              "");

    // What gameplay code is promised beyond the registry: hand-written members.
    const std::string promised =
        line("GameWork.NetworkManager", "SocketClient", -1) + line("GameWork.NetworkManager", "AddEvent", 3) +
        line("GameWork.NetworkManager", "SendMessage", 2) + line("GameWork.SocketClient", "loggedIn", -1) +
        line("GameWork.SocketClient", "SendMessage", 1) + line("GameWork.SocketClient", "SendConnect", 0) +
        line("GameWork.SocketClient", "Close", 0) + line("Engine.Behaviour", "StartCoroutine", 1) +
        line("Engine.Behaviour", "StopCoroutine", 1) + line("GameWork.GameManager", "DoCoroutine", 1) +
        line("Engine.UI.Button", "onClick", -1) + line("Engine.UI.Toggle", "onValueChanged", -1) +
        line("Engine.UI.Slider", "onValueChanged", -1) + line("Engine.UI.EventTrigger", "AddListener", 2) +
        line("Engine.Transform", "position", -1) + line("Engine.Transform", "rotation", -1) +
        line("Engine.Transform", "localScale", -1) + line("Engine.GameObject", "GetComponent", 0) +
        line("Engine.Input", "mousePosition", -1) + line("Engine.Screen", "width", -1) +
        line("Engine.Camera", "orthographicSize", -1) + line("Engine.Material", "SetColor", 2) +
        line("Engine.Animator", "SetTrigger", 1) + line("UIEventCmpt", "OnBeginDrag", -1) +
        line("GameWork.Util", "Get", 2) + line("GameWork.Util", "Add", 1) + line("GameWork.Util", "IsNull", 1) +
        line("GameWork.ResourceManager", "Initialize", 2) + line("ImageAnimation", "Sprites", -1) +
        line("WeatherState", "imageNightColor", -1) + line("CityMover", "stateList", -1) +
        line("CityMover", "turnList", -1) + line("ScreenEffect", "IceLevelPrarms", -1) +
        line("ScreenEffect", "FogLevelPrarms", -1);
    EXPECT_EQ(script::toText(domain->Invoke("Fixture.Coverage", "Missing", {script::Value(promised)})), "");
}

}  // namespace
