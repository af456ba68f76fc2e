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

std::string line(const std::string& type, const std::string& member, int args) {
    return type + "|" + member + "|" + std::to_string(args) + "\n";
}

TEST_F(CoverageTest, EveryRegisteredMemberHasAManagedCounterpart) {
    std::string lines;
    size_t members = 0;
    for (const engine::ClassInfo* c : engine::ClassDB::all()) {
        if (c->name.rfind("Fixture.", 0) == 0) continue;  // classes of the tests themselves
        for (const engine::FieldInfo* f : c->fieldOrder) {
            if (kReservedToShell.count(c->name + "." + f->name)) continue;
            lines += line(c->name, f->name, -1);
            ++members;
        }
        for (const engine::MethodInfo* m : c->methodOrder) {
            if (kReservedToShell.count(c->name + "." + m->name)) continue;
            lines += line(c->name, m->name, m->argCount);
            ++members;
        }
    }
    EXPECT_GT(members, 500u);
    auto domain = script::ScriptDomain::Create("coverage");
    domain->LoadAssemblyFile(testsupport::binaryDir() + "/fixtures/hotfix/Coverage.dll");
    EXPECT_EQ(script::toText(domain->Invoke("Fixture.Coverage", "Missing", {script::Value(lines)})), "");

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
        line("GameWork.ResourceManager", "Initialize", 2) + line("ImageAnimation", "Sprites", -1);
    EXPECT_EQ(script::toText(domain->Invoke("Fixture.Coverage", "Missing", {script::Value(promised)})), "");
}

}  // namespace
