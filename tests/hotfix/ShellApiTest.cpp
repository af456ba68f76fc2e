#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "script/ScriptDomain.h"
#include "startup/AppConst.h"
#include "startup/Util.h"
#include "tests/support/ShellTest.h"

namespace {

using namespace GameWork;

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
    EXPECT_EQ(AppConst::SocketPort, 7001);
    EXPECT_EQ(AppConst::SocketAddress, "127.0.0.1");
}

TEST_F(ShellApiTest, ReflectionPathReachesRegisteredMembersByName) {
    EXPECT_EQ(call("Reflected"), Util::md5("abc") + " 7002");
    EXPECT_EQ(AppConst::SocketPort, 7002);
    EXPECT_NE(call("Missing").find("NoSuchThing"), std::string::npos);
}

TEST_F(ShellApiTest, WrappersFollowTheirShellObjects) {
    auto go = std::get<script::ScriptObject>(domain_->Invoke("Fixture.ShellApi", "Make", {script::Value(std::string("crate"))}));
    engine::Object* native = script::ScriptDomain::UnwrapNative(go);
    ASSERT_EQ(native, engine::GameObject::Find("crate"));
    EXPECT_TRUE(std::get<bool>(domain_->Invoke("Fixture.ShellApi", "SameWrapper", {script::Value(std::string("crate"))})));
    engine::DestroyImmediate(native);
    EXPECT_EQ(call("AfterDestroy"), "gone");
    EXPECT_EQ(script::ScriptDomain::UnwrapNative(go), nullptr);
}

TEST_F(ShellApiTest, ManagersAreReachedThroughInstance) {
    AppConst::DebugMode = true;  // keeps the start-up from reaching for the network
    EXPECT_EQ(call("Manager"), "(Singleton)_GameWork.GameManager (Singleton)_GameWork.GameManager");
}

}  // namespace
