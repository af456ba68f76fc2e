/*
 * Runs a gameplay assembly, ShellApi.dll, against the native shell and checks both sides of the
 * border. A test usually prepares scene objects or statics in C++, invokes a Fixture.ShellApi
 * method by name, and compares the text it returns; many then read the native objects or the log
 * to see that the script's writes arrived. Two native classes registered here exercise lookup by
 * name where overloads or classes could be confused. Scene objects are found by name, so the names
 * in C++ and in the script have to agree.
 */
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "city/CityMover.h"
#include "city/GameFuncs.h"
#include "city/ScreenEffect.h"
#include "city/WeatherState.h"

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "engine/reflect/ClassDB.h"
#include "script/ScriptDomain.h"
#include "util/AppConst.h"
#include "startup/LogViewer.h"
#include "startup/OpenTestTools.h"
#include "startup/UpdatePanel.h"
#include "engine/platform/LogRing.h"
#include "util/Util.h"
#include "ui/CircleImage.h"
#include "ui/ImageText.h"
#include "ui/UIEventCmpt.h"
#include "tests/support/ShellTest.h"

namespace {

using namespace GameWork;

// Overloads of one name and argument count, and two registered classes
// meeting one call site: the by-name path must pick per call, not per site.
struct Overloads : engine::Object {
    static std::string Pick(int value) { return "int " + std::to_string(value); }
    static std::string Pick(std::string value) { return "text " + value; }
    static std::string Pick(int a, int b) { return "pair " + std::to_string(a + b); }
    std::string label = "first";
    // Negative on purpose to the tests below: the Kinds call expects it back as Int64:-7, so the
    // sign has to survive the widening from int.
    int count = -7;
    double weight = 2.5;
    bool open = true;
    static void bindMembers(engine::ClassBinder<Overloads>& b) {
        // The casts are needed because &Pick alone names three functions and the compiler could
        // not choose one. All three go in under the same name, which leaves the choice to the
        // call's arguments.
        b.staticMethod("Pick", static_cast<std::string (*)(int)>(&Pick))
            .staticMethod("Pick", static_cast<std::string (*)(std::string)>(&Pick))
            .staticMethod("Pick", static_cast<std::string (*)(int, int)>(&Pick))
            .field("label", &Overloads::label)
            .field("count", &Overloads::count)
            .field("weight", &Overloads::weight)
            .field("open", &Overloads::open);
    }
};
struct OtherLabel : engine::Object {
    std::string label = "second";
    static void bindMembers(engine::ClassBinder<OtherLabel>& b) { b.field("label", &OtherLabel::label); }
};
// The string is the name the class is registered under, apart from its C++ name; it is registered
// with engine::Object as its base.
NH_REGISTER_CLASS(Overloads, "Fixture.Overloads", engine::Object);
NH_REGISTER_CLASS(OtherLabel, "Fixture.OtherLabel", engine::Object);

// Loads ShellApi.dll into a new domain for each test, so script statics do not carry over from one
// test's domain to the next. The domain is reset before the base TearDown takes the shell down.
class ShellApiTest : public testsupport::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        domain_ = script::ScriptDomain::Create("shell-api");
        domain_->LoadAssemblyFile(testsupport::binaryDir() + "/fixtures/hotfix/ShellApi.dll");
    }
    void TearDown() override {
        domain_.reset();
        ShellTest::TearDown();
    }
    // Turns any result into text. Tests that use std::get on Invoke instead also check the kind of
    // value returned, since std::get throws when the variant holds another type.
    std::string call(const char* method, std::initializer_list<script::Value> args = {}) {
        return script::toText(domain_->Invoke("Fixture.ShellApi", method, args));
    }
    std::shared_ptr<script::ScriptDomain> domain_;
};

TEST_F(ShellApiTest, GeneratedBindingsReachTheShell) {
    frames(3);
    EXPECT_EQ(call("Bound"), "20200711 " + Util::md5("abc") + " 3");
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "from script"));
    EXPECT_TRUE(log_.contains(engine::LogLevel::Warning, "warned from script"));
    // The script's writes are read back from the C++ statics themselves, which shows that no
    // separate script-side copy was changed.
    EXPECT_EQ(AppConst::SocketPort, 7001);
    EXPECT_EQ(AppConst::SocketAddress, "127.0.0.1");
}

TEST_F(ShellApiTest, ReflectionPathReachesRegisteredMembersByName) {
    EXPECT_EQ(call("Reflected"), Util::md5("abc") + " 7002");
    EXPECT_EQ(AppConst::SocketPort, 7002);
    // A member that does not exist must come back as text that names it, so a misspelt name can be
    // found from the message.
    EXPECT_NE(call("Missing").find("NoSuchThing"), std::string::npos);
}

TEST_F(ShellApiTest, ReflectionPathKeepsOverloadsAndClassesApartPerCall) {
    // The three overloads are called in two rounds. The argument count separates the pair, 3 + 4
    // style sums giving 7 and 9, and the argument type separates int from text.
    EXPECT_EQ(call("Overloaded"), "int 4|text four|pair 7|int 5|text five|pair 9|");
    Overloads first;
    OtherLabel second;
    // Both objects have a field called label. Returning to the first object after the second
    // catches a lookup that remembers only the class it last met.
    EXPECT_EQ(std::get<std::string>(domain_->Invoke(
                  "Fixture.ShellApi", "Labels",
                  {script::Value(script::NativeRef{&first}), script::Value(script::NativeRef{&second})})),
              "first second first");
}

TEST_F(ShellApiTest, ReflectionPathHandsBackNumbersAndFlagsAsTheirManagedTypes) {
    Overloads o;
    // The int field comes back as Int64 and the double as Double: integers are widened on the way,
    // and a flag stays a Boolean instead of turning into a number.
    EXPECT_EQ(
        std::get<std::string>(domain_->Invoke("Fixture.ShellApi", "Kinds", {script::Value(script::NativeRef{&o})})),
        "Int64:-7 Double:2.5 Boolean:True String:first Int64:7002");
}

TEST_F(ShellApiTest, VectorsAndRotationsCrossAsValues) {
    EXPECT_EQ(call("Vectors"),
              "(1.0, 4.0, 3.0) (0.0, 90.0, 0.0) (3.0, 4.0, 3.0) (0.0, 0.0, 1.0) (1.0, 4.0) 5 "
              "(1.0, 0.0, 0.0) True (0.0, 0.0, 1.0)");
    // The returned text could be right while the scene is not, so the native transform is read as
    // well.
    auto* t = engine::GameObject::Find("mover")->transform();
    EXPECT_FLOAT_EQ(t->position().y, 4.0f);
    EXPECT_FLOAT_EQ(t->localScale().x, 2.0f);
}

TEST_F(ShellApiTest, WrappersFollowTheirShellObjects) {
    auto go = std::get<script::ScriptObject>(
        domain_->Invoke("Fixture.ShellApi", "Make", {script::Value(std::string("crate"))}));
    // From here the script object is held in go across the destruction. Unwrapping gives the
    // native pointer while the object lives and null afterwards; the local native is not used
    // again once destroyed.
    engine::Object* native = script::ScriptDomain::UnwrapNative(go);
    ASSERT_EQ(native, engine::GameObject::Find("crate"));
    EXPECT_TRUE(
        std::get<bool>(domain_->Invoke("Fixture.ShellApi", "SameWrapper", {script::Value(std::string("crate"))})));
    engine::DestroyImmediate(native);
    EXPECT_EQ(call("AfterDestroy"), "gone");
    EXPECT_EQ(script::ScriptDomain::UnwrapNative(go), nullptr);
}

TEST_F(ShellApiTest, GameplayMembersAreTypedAndAgreeWithTheShell) {
    // One call runs every row and leaves objects behind for the native checks further down. The
    // suffixes i, L and f keep the number types apart, so 8i and 8L would not compare equal.
    const std::string rows = call("Typed");
    const std::string expected[] = {
        "Int=8i",
        "Long=40L",
        "Float=1.5f",
        "Random=1i",
        "RandomF=2f",
        "Add=True",
        "Get=True",
        "GetT=True",
        "ChildT=C",
        "PeerT=D",
        "IsNull=False True False",
        "IsType=True True",
        "B64=foobar True []",
        "Init=Exception",
        "InitOK=False",
        "Assets=True True True",
        // GameFuncs against the shell's own arithmetic
        "GameFuncs=" +
            [] {
                // Spells out just the floats this row can hold, because std::to_string would write
                // 1.3 as 1.300000. Every other value comes out as 47, so new coordinates need
                // their own branch.
                auto v = [](float x) {
                    return std::string(x == 0 ? "0" : x == 1.3f ? "1.3" : x == 2.6f ? "2.6" : "47") + "f";
                };
                const engine::Vector3 u = GameFuncs::GetU3DPos(0, 0),
                                      u2 = GameFuncs::GetU3DPos(engine::Vector2{0.5f, 0.5f});
                // A round trip: the cell 47,47 is turned into an id and back, and must give 47,47
                // again.
                const engine::Vector2 back = GameFuncs::GetPos(GameFuncs::GetID(47, 47));
                return v(u.x) + "," + v(u.y) + "," + v(u.z) + " " + v(u2.x) + "," + v(u2.y) + "," + v(u2.z) +
                       " 0f,0f " + std::to_string(GameFuncs::GetID(47, 47)) + "i " + v(back.x) + "," + v(back.y);
            }(),
        "Camera=0f,0f 0f,0f,0f",
        "ImageAnimation=2 True True",
        "CityMover=1 True False 0f,0f",
        "MoverLists=3 True East 0",
        "BuildEffect=1f,2f,3f",
        "Weather=8 0.25f 1f",
        "ScreenEffect=4 0.75f 0.125f 0.5f",
        "Heat=1.5f 2.5f 4i 1 True 7 1 2 0.5f",
    };
    std::string want;
    // The rows are joined with semicolons into one string, so their order has to match the order
    // in which the script writes them.
    for (const std::string& r : expected) want += (want.empty() ? "" : ";") + r;
    EXPECT_EQ(rows, want);
    const CityMover* mover = engine::GameObject::Find("Mover")->GetComponent<CityMover>();
    // The lists belong to native components, and the script's additions and element writes must
    // land there: three entries, with East at index 2.
    ASSERT_EQ(mover->stateList.size(), 3u);
    EXPECT_EQ(mover->stateList[2].get(), engine::GameObject::Find("East"));
    const WeatherState* weather = engine::GameObject::Find("Weather")->GetComponent<WeatherState>();
    EXPECT_FLOAT_EQ(weather->imageNightColor[0].b, 1.0f);
    EXPECT_FLOAT_EQ(weather->imageNightColor[1].a, engine::Color{}.a);  // untouched
    const ScreenEffect* screen = engine::GameObject::Find("Screen")->GetComponent<ScreenEffect>();
    EXPECT_FLOAT_EQ(screen->IceLevelPrarms[2].alpha, 0.75f);
    EXPECT_FLOAT_EQ(screen->FogLevelPrarms[0].alpha, 0.125f);
    EXPECT_FLOAT_EQ(screen->FogLevelPrarms[1].alpha, 0.5f);
    // The counts are exact, so an error logged once too often fails here even though its text is
    // expected.
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "数据解析错误"), 1u);
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "ResourceManager.Initialize: cannot open"), 2u);
    expectError("数据解析错误");
    expectError("ResourceManager.Initialize: cannot open");
    expectError("加载资源失败！abName为空");
    expectError("加载了错误的依赖abName:none.unity3d");
    expectError("tragetList = null 不能移动！");
}

TEST_F(ShellApiTest, TheGeneralUtilitiesAreReachedByName) {
    engine::GameObject* root = engine::GameObject::Create("UtilRoot");
    engine::GameObject* a = engine::GameObject::Create("A");
    // Builds UtilRoot > A > B and B2. The script's answer lists B and B2, and after one more frame
    // the root has no children left.
    a->transform()->SetParent(root->transform(), false);
    for (const char* name : {"B", "B2"})
        engine::GameObject::Create(name)->transform()->SetParent(a->transform(), false);
    EXPECT_EQ(call("Utilities"), "True True|12 2 0.38|42|B B2 True True|冰雪|");
    EXPECT_EQ(engine::Handheld::vibrationCount(), 1);
    frames(1);
    EXPECT_EQ(root->transform()->childCount(), 0);
}

// Text the runtime would refuse (it gives null for ill-formed UTF-8) crosses
// as its decoder reads bytes: each ill-formed part one U+FFFD.
TEST_F(ShellApiTest, TextThatIsNotUtf8ReachesGameplayCodeAsText) {
    std::filesystem::create_directories(Util::DataPath());
    const std::string path = Util::DataPath() + "not-utf8.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script opens it. C3 is not followed by a continuation byte and is replaced alone, keeping
    // the "(". E2 82 is one cut-off sequence and gives one replacement, as does FF. The 15 bytes
    // become 14 characters.
    std::ofstream(path, std::ios::binary) << "bad \xC3\x28 \xE2\x82 end \xFF";
    EXPECT_EQ(call("FileText", {script::Value(path)}), "14 bad \xEF\xBF\xBD( \xEF\xBF\xBD end \xEF\xBF\xBD");
}

TEST_F(ShellApiTest, RayCastsAndTextListsCrossInPieces) {
    engine::GameObject* box = engine::GameObject::Create("Crate");
    box->AddComponent<engine::BoxCollider>();
    engine::GameObject* root = engine::GameObject::Create("TextRoot");
    root->AddComponent<engine::Text>();
    engine::GameObject* label = engine::GameObject::Create("Label");
    label->transform()->SetParent(root->transform(), false);
    label->AddComponent<engine::Text>();
    // The hit at z -0.5 with a normal towards -z is the near face of a box one unit deep, centred
    // on the origin. The 2 counts the texts on both TextRoot and its child Label.
    EXPECT_EQ(call("RayAndTexts"), "True 9.5 (0.0, 0.0, -0.5) (0.0, 0.0, -1.0) Crate False 2 Label");
}

TEST_F(ShellApiTest, ShellTypesWithBindingsReachTheirMembersAndAreConstructed) {
    expectError("加载了错误的依赖abName:none.unity3d");  // LoadSprites of a bundle that is not there
    expectError("加载资源失败！abName:none.unity3d");
    EXPECT_EQ(call("ShellBindings"), "2.5 True ImageText 42 42 3 0.25 0.75 0 True");
    auto* digits = engine::GameObject::Find("ImageText");
    ASSERT_NE(digits, nullptr);
    EXPECT_FLOAT_EQ(digits->GetComponent<ImageText>()->charWidth, 3.0f);
}

TEST_F(ShellApiTest, BindingsOfATypeWithoutGeneratedGlueAreReported) {
    expectError("GameWork.UpdatePanel has no generated call bindings");
    expectError("no type Engine.NoSuchThing to bind");
    // The first two names pass without an expected error; the last two match the two errors above.
    // All four still count in callBindings.
    domain_->RegisterCallBindings("Engine.UI.Button");
    domain_->RegisterCallBindings("System.Collections.Generic.List`1[System.Object]");
    domain_->RegisterCallBindings("GameWork.UpdatePanel");
    domain_->RegisterCallBindings("Engine.NoSuchThing");
    EXPECT_EQ(domain_->callBindings().size(), 4u);  // recorded in order all the same
}

TEST_F(ShellApiTest, UIEventCmptHoldsTheCallbackGameplayCodeSetsAndCalls) {
    engine::GameObject* go = engine::GameObject::Create("Dragged");
    go->AddComponent<UIEventCmpt>();
    EXPECT_EQ(call("BeginDrag"), "ab True");
    // The component is destroyed between the two calls, so the second one meets a callback holder
    // whose native side is gone.
    engine::DestroyImmediate(go);
    EXPECT_EQ(call("BeginDragGone"), "True");
}

TEST_F(ShellApiTest, WidgetChangesFromGameplayCodeAreDrawnByTheNextFrame) {
    auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::Canvas>();
    auto place = [&](const char* name, engine::Vector2 at) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetParent(canvas->transform(), false);
        engine::rectTransformOf(go)->setAnchoredPosition(at);
        return go;
    };
    place("Ring", {-100, 0})->AddComponent<CircleImage>();
    place("Tile", {100, 0})->AddComponent<engine::UIImage>();
    frames(2);
    // A ring has one vertex more than its segments, 20 + 1, and the tile is a quad of 4. At half
    // fill 10 segments remain, giving 10 + 1.
    ASSERT_EQ(canvas->drawList().vertices.size(), 21u + 4u);
    EXPECT_EQ(call("ReshapeWidgets"), "0.5f 1f");
    frames(1);
    // Taken only after the frame has run, since the list is rebuilt from the changed widgets then.
    // The ring was placed first, so its green vertices lead and the tile's red ones end the list.
    const std::vector<engine::UIVertex>& drawn = canvas->drawList().vertices;
    ASSERT_EQ(drawn.size(), 11u + 4u);  // half a disc of 20 segments and the tile
    EXPECT_EQ(drawn.front().color, (engine::Color32{0, 255, 0, 255}));
    EXPECT_EQ(drawn.back().color, (engine::Color32{255, 0, 0, 255}));
}

TEST_F(ShellApiTest, ManagersAreReachedThroughInstance) {
    AppConst::DebugMode = true;  // keeps the start-up from reaching for the network
    EXPECT_EQ(call("Manager"), "(Singleton)_GameWork.GameManager (Singleton)_GameWork.GameManager");
}

TEST_F(ShellApiTest, StaticPropertiesOfGetAndSetMethodsAreReachedByName) {
    EXPECT_EQ(call("StaticProperties"), "none UpdateDownload UPDATE_ERROR 0.25");
    engine::GameObject::Create("UpdatePanel")->AddComponent<UpdatePanel>();
    // The same call is repeated after the panel exists; only the first word changes, from none to
    // the object's name.
    EXPECT_EQ(call("StaticProperties"), "UpdatePanel UpdateDownload UPDATE_ERROR 0.25");
    EXPECT_FLOAT_EQ(engine::AudioListener::volume(), 0.25f);
    // The volume is static and the script left it at 0.25, so it is put back to full here.
    engine::AudioListener::setVolume(1.0f);
}

TEST_F(ShellApiTest, TestToolsAndTheLogViewerFromGameplayCode) {
    // The stored 2 is the number expected in the middle of the script's answer.
    engine().settings().SetInt("TestMode", 2);
    engine::GameObject::Create("Reporter")->AddComponent<LogViewer>();
    engine::LogRing::global();  // as the player does first thing
    engine::Log::warning("from the shell");
    EXPECT_EQ(call("TestTools"), "True 2 True");
    EXPECT_TRUE(log_.contains("Log exported to " + Util::DataPath()));
}

}  // namespace
