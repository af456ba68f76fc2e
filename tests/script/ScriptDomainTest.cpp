/*
 * Drives managed code in a script domain from C++: static and instance calls, fields, delegates,
 * exceptions, object lifetime and loading of assemblies. Each test gets a new domain with the
 * fixture assembly loaded and reaches its types by name. Arguments and results travel as a Value
 * variant, and std::get throws when the result holds another type, so a check on a value also
 * checks how the managed type was mapped.
 */
#include "script/ScriptDomain.h"

#include <gtest/gtest.h>

#include "script/ScriptRuntime.h"
#include "tests/support/EngineFixture.h"

namespace {

using script::Value;

// Owns one domain per test, so static state in the fixture assembly starts afresh each time.
class ScriptDomainTest : public testsupport::EngineTest {
protected:
    // The base sets up the engine first; the domain is created on top of it.
    void SetUp() override {
        EngineTest::SetUp();
        domain_ = script::ScriptDomain::Create("test");
        domain_->LoadAssemblyFile(testsupport::binaryDir() + "/fixtures/script/DomainFixture.dll");
    }
    void TearDown() override {
        // The reverse of SetUp: the domain goes while the engine is still up.
        domain_.reset();
        EngineTest::TearDown();
    }
    std::shared_ptr<script::ScriptDomain> domain_;
};

TEST_F(ScriptDomainTest, StaticCallsConvertArgumentsAndResults) {
    // The arguments need not match the parameters exactly: an int64 and an int32 both reach Add,
    // and 2 + 3 comes back as an int32.
    EXPECT_EQ(std::get<int32_t>(domain_->Invoke("Fixture.Calls", "Add", {Value(int64_t{2}), Value(3)})), 5);
    EXPECT_EQ(std::get<int64_t>(domain_->Invoke("Fixture.Calls", "Wide", {Value(21)})), 42);
    // A double goes in and a float comes out; Scale below mixes the two the other way round.
    EXPECT_FLOAT_EQ(std::get<float>(domain_->Invoke("Fixture.Calls", "Half", {Value(3.0)})), 1.5f);
    EXPECT_DOUBLE_EQ(std::get<double>(domain_->Invoke("Fixture.Calls", "Scale", {Value(2.5), Value(2.0f)})), 5.0);
    EXPECT_EQ(std::get<bool>(domain_->Invoke("Fixture.Calls", "Not", {Value(false)})), true);
    EXPECT_EQ(std::get<std::string>(domain_->Invoke("Fixture.Calls", "Echo", {Value(std::string("雪"))})), "雪!");
    // Bytes that are not UTF-8 arrive as the runtime's decoder reads them, never as null.
    EXPECT_EQ(std::get<std::string>(domain_->Invoke("Fixture.Calls", "Echo", {Value(std::string("雪\xE9\x9B"))})),
              "雪\xEF\xBF\xBD!");
    // And back: a NUL stays, half a surrogate pair is one U+FFFD, a whole pair its character.
    EXPECT_EQ(std::get<std::string>(domain_->Invoke("Fixture.Calls", "Echo", {Value(std::string("a\0b", 3))})),
              std::string("a\0b!", 4));
    EXPECT_EQ(std::get<std::string>(domain_->Invoke("Fixture.Calls", "Surrogates", {})),
              "\xEF\xBF\xBDx \xF0\x9F\x8C\xA8 x\xEF\xBF\xBD");
    // The managed side sees a real Boolean and not a number, as the type name in the answer shows.
    EXPECT_EQ(std::get<std::string>(domain_->Invoke("Fixture.Calls", "Describe", {Value(true)})),
              "System.Boolean:True");
    EXPECT_EQ(std::get<std::string>(domain_->Invoke("Fixture.Calls", "Describe", {Value()})), "null");
    EXPECT_EQ(std::get<script::Bytes>(domain_->Invoke("Fixture.Calls", "Reverse", {Value(script::Bytes{1, 2, 3})})),
              (script::Bytes{3, 2, 1}));
    // An empty Value arrives as null and not as an array of no bytes, which would have length 0.
    EXPECT_EQ(std::get<int32_t>(domain_->Invoke("Fixture.Calls", "Length", {Value()})), -1);
    // Overloads are told apart by argument count.
    EXPECT_EQ(std::get<int32_t>(domain_->Invoke("Fixture.Calls", "Overloaded", {Value(1)})), 1);
}

TEST_F(ScriptDomainTest, MissingTypeOrMethodDoesNothing) {
    // A call by name that finds nothing gives an empty result and does not throw, so callers can
    // try optional methods. An empty method handle behaves the same.
    EXPECT_TRUE(script::isNone(domain_->Invoke("Fixture.Nope", "Ping", {})));
    EXPECT_TRUE(script::isNone(domain_->Invoke("Fixture.Calls", "Nope", {})));
    EXPECT_TRUE(script::isNone(domain_->Invoke("Fixture.Calls", "Ping", {Value(1)})));  // wrong count
    EXPECT_TRUE(script::isNone(domain_->Invoke(script::MethodHandle{}, {}, {})));
    // GetType throws for an unknown name where FindType returns an empty type, so the choice
    // between them says whether absence is an error.
    EXPECT_THROW(domain_->GetType("Fixture.Nope"), script::KeyNotFoundException);
    EXPECT_FALSE(domain_->FindType("Fixture.Nope"));
}

TEST_F(ScriptDomainTest, MethodHandlesFindInheritedMethodsAndDispatchVirtually) {
    script::ScriptType derived = domain_->GetType("Fixture.Derived");
    EXPECT_EQ(derived.FullName(), "Fixture.Derived");
    EXPECT_EQ(derived.BaseType().FullName(), "Fixture.Base");
    // Methods are looked up by name and argument count, base classes included; the same name with
    // another count gives null.
    EXPECT_NE(derived.GetMethod("Inherited", 0), nullptr);
    EXPECT_EQ(derived.GetMethod("Inherited", 1), nullptr);
    script::ScriptObject obj = domain_->New("Fixture.Derived", {Value(5), Value(std::string("x"))});
    ASSERT_TRUE(obj);
    EXPECT_EQ(std::get<int32_t>(domain_->Invoke(derived.GetMethod("Get", 0), obj, {})), 5);
    // A base-class handle runs the override.
    auto who = domain_->GetType("Fixture.Base").GetMethod("Who", 0);
    EXPECT_EQ(std::get<std::string>(domain_->Invoke(who, obj, {})), "derived");
    EXPECT_EQ(std::get<std::string>(domain_->GetField(obj, "text")), "x");
    // The int64 is converted to the field's type, so the next line reads back an int32.
    EXPECT_TRUE(domain_->SetField(obj, "value", Value(int64_t{9})));
    EXPECT_EQ(std::get<int32_t>(domain_->GetField(obj, "value")), 9);
    // New without arguments runs the parameterless constructor, which leaves 7 in the field.
    EXPECT_EQ(std::get<int32_t>(domain_->GetField(domain_->New("Fixture.Derived"), "value")), 7);
    // Constructors are chosen on the class itself, never a base's.
    EXPECT_FALSE(domain_->New("Fixture.NoDefault"));
    EXPECT_FALSE(domain_->New("Fixture.NoDefault", {Value(1), Value(std::string("x"))}));
    EXPECT_EQ(
        std::get<std::string>(domain_->GetField(domain_->New("Fixture.NoDefault", {Value(std::string("y"))}), "text")),
        "y");
    EXPECT_FALSE(domain_->New("Fixture.Missing"));
    // New returns an empty object on failure, so the log is where the reason and the count that
    // did not fit can be seen.
    EXPECT_TRUE(expectedError("Fixture.NoDefault has no constructor taking 0 arguments"));
    EXPECT_TRUE(expectedError("Fixture.NoDefault has no constructor taking 2 arguments"));
    EXPECT_TRUE(expectedError("script domain: no type Fixture.Missing"));
}

TEST_F(ScriptDomainTest, OnlyRegisteredDelegateShapesReachShellCode) {
    auto flag = std::get<script::ScriptObject>(domain_->Invoke("Fixture.Delegates", "Flag", {}));
    auto adder = std::get<script::ScriptObject>(domain_->Invoke("Fixture.Delegates", "Adder", {}));
    // The return type comes first, then the parameters in brackets. This shape decides whether a
    // delegate may be turned into a callback.
    EXPECT_EQ(domain_->ShapeOf(adder).describe(), "System.Int32(System.Int32, System.Int32)");
    EXPECT_THROW(domain_->ToShellCallback(flag), script::ScriptError);
    // Takes the parameter types alone, for delegates without a result. RegisterFunctionShape below
    // also takes the return type.
    domain_->RegisterMethodShape({"System.Boolean"});
    auto callback = domain_->ToShellCallback(flag);
    const Value on[] = {Value(true)};
    callback(on);
    callback(on);
    // Both calls reached the managed delegate, which counted them.
    EXPECT_EQ(std::get<int32_t>(domain_->Invoke("Fixture.Delegates", "Flags", {})), 2);
    // Two integers in: not a registered shape.
    EXPECT_THROW(domain_->ToShellCallback(adder), script::ScriptError);
    domain_->RegisterFunctionShape({"System.Int32", "System.Int32"}, "System.Int32");
    const Value two[] = {Value(2), Value(3)};
    EXPECT_EQ(std::get<int32_t>(domain_->ToShellCallback(adder)(two)), 5);
}

TEST_F(ScriptDomainTest, ManagedExceptionsSurfaceAsScriptException) {
    try {
        domain_->Invoke("Fixture.Calls", "Throw", {});
        // Without this the test would pass when Invoke returned normally.
        FAIL() << "no exception";
    } catch (const script::ScriptException& e) {
        // The managed type name is carried across, so callers can tell exceptions apart without
        // parsing the message.
        EXPECT_EQ(e.managedType(), "System.InvalidOperationException");
        EXPECT_NE(std::string(e.what()).find("boom"), std::string::npos);
    }
    // Null checks in compiled managed code fault and become exceptions inside the runtime.
    EXPECT_EQ(std::get<std::string>(domain_->Invoke("Fixture.Calls", "NullDeref", {Value()})), "caught");
}

TEST_F(ScriptDomainTest, HeldObjectsSurviveCollectionAndAreReleasedWhenDropped) {
    // The handle has to keep the object alive by itself: the collections below would otherwise
    // free it and Alive would turn false.
    auto held = std::get<script::ScriptObject>(domain_->Invoke("Fixture.Holder", "MakeTracked", {}));
    for (int i = 0; i < 3; ++i) script::ScriptRuntime::collectGarbage();
    EXPECT_TRUE(std::get<bool>(domain_->Invoke("Fixture.Holder", "Alive", {})));
    EXPECT_EQ(std::get<int32_t>(domain_->GetField(held, "value")), 42);
    // Each copy of a handle holds the object. Dropping the first must not free it while the second
    // remains.
    script::ScriptObject copy = held;
    held = {};
    script::ScriptRuntime::collectGarbage();
    EXPECT_TRUE(std::get<bool>(domain_->Invoke("Fixture.Holder", "Alive", {})));
    copy = {};
    bool alive = true;
    // A single collection need not free the object at once, so up to five are tried, stopping as
    // soon as it is gone.
    for (int i = 0; i < 5 && alive; ++i) {
        script::ScriptRuntime::collectGarbage();
        alive = std::get<bool>(domain_->Invoke("Fixture.Holder", "Alive", {}));
    }
    EXPECT_FALSE(alive);
}

TEST_F(ScriptDomainTest, DamagedImagesFailToLoad) {
    // A domain of its own, since domain_ already has the intact assembly loaded.
    auto fresh = script::ScriptDomain::Create("damaged");
    EXPECT_THROW(fresh->LoadAssembly({}), script::ScriptError);
    EXPECT_THROW(fresh->LoadAssembly(script::Bytes{'M', 'Z', 0, 1, 2, 3}), script::ScriptError);
    std::string text = testsupport::readFile(testsupport::binaryDir() + "/fixtures/script/DomainFixture.dll");
    // Half of a valid file: its start is in order, but data that the headers refer to is cut off.
    script::Bytes truncated(text.begin(), text.begin() + static_cast<long>(text.size() / 2));
    EXPECT_THROW(fresh->LoadAssembly(truncated), script::ScriptError);
}

TEST_F(ScriptDomainTest, EachDomainHasItsOwnStatics) {
    domain_->Invoke("Fixture.Calls", "Ping", {});
    auto other = script::ScriptDomain::Create("other");
    other->LoadAssemblyFile(testsupport::binaryDir() + "/fixtures/script/DomainFixture.dll");
    other->Invoke("Fixture.Calls", "Ping", {});
    other->Invoke("Fixture.Calls", "Ping", {});
    // One Ping here and two in the other domain. Shared statics would give 3 in both.
    EXPECT_EQ(std::get<int32_t>(domain_->Invoke("Fixture.Calls", "GetCount", {})), 1);
    EXPECT_EQ(std::get<int32_t>(other->Invoke("Fixture.Calls", "GetCount", {})), 2);
}

}  // namespace
