/*
 * Tests the C++ adaptors that let the engine and native code drive objects written in script:
 * components, iterators and protobuf messages. The fixture loads a script assembly into a fresh
 * domain and registers the three adapters; tests then create script objects through it, call them
 * through their adaptors or by running frames, and read the effects back from script logs and
 * fields. Lookup counts show whether a script method is searched for once or on each call. The
 * last group compares message bytes with those of the protoc tool, which must be on the path.
 */
#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "hotfix/Adapt_IMessage.h"
#include "hotfix/EnumeratorAdapter.h"
#include "hotfix/SceneComponentAdapter.h"
#include "hotfix/ScriptCoroutine.h"
#include "script/ScriptRuntime.h"
#include "tests/support/EngineFixture.h"

namespace {

using script::Value;
using namespace GameWork;

class Host : public engine::Behaviour {};

// Each test gets its own engine and domain. Script objects come from the domain, and the typed
// helpers below hide the casts from script values and base adaptors.
class AdaptersTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        domain_ = script::ScriptDomain::Create("adapters");
        domain_->LoadAssemblyFile(testsupport::binaryDir() + "/fixtures/hotfix/Adapters.dll");
        // The adapters go in before any script code is invoked, since spawning a script component
        // or wrapping an object depends on them.
        domain_->RegisterCrossDomainAdapter(std::make_shared<SceneComponentAdapter>());
        domain_->RegisterCrossDomainAdapter(std::make_shared<EnumeratorAdapter>());
        domain_->RegisterCrossDomainAdapter(std::make_shared<Adapt_IMessage>());
        // The tests compare whole log texts, so both logs must start empty.
        domain_->Invoke("Fixture.Full", "Clear", {});
        domain_->Invoke("Fixture.Routines", "Clear", {});
    }
    void TearDown() override {
        engine_.reset();  // components first: they hold script objects
        domain_.reset();
    }
    script::ScriptObject spawn(const std::string& kind, const std::string& name) {
        return std::get<script::ScriptObject>(domain_->Invoke("Fixture.Spawn", "Add", {Value(kind), Value(name)}));
    }
    // Gives null both when no object has that name and when the object carries no adaptor.
    SceneComponentAdapter::Adaptor* adaptorOn(const std::string& name) {
        engine::GameObject* go = engine::GameObject::Find(name);
        return go ? go->GetComponent<SceneComponentAdapter::Adaptor>() : nullptr;
    }
    std::string text(const char* type, const char* method) { return script::toText(domain_->Invoke(type, method, {})); }
    std::unique_ptr<EnumeratorAdapter::Adaptor> enumerator(const script::ScriptObject& o) {
        // CreateAdaptor hands back a base pointer. Releasing it into a typed unique_ptr keeps a
        // single owner, and the static_cast holds because this adapter makes its own Adaptor type.
        // The temporary adapter is gone after this statement, while the adaptor lives on.
        auto a = EnumeratorAdapter().CreateAdaptor(domain_, o);
        return std::unique_ptr<EnumeratorAdapter::Adaptor>(static_cast<EnumeratorAdapter::Adaptor*>(a.release()));
    }
    std::unique_ptr<Adapt_IMessage::Adaptor> message(const script::ScriptObject& o) {
        auto a = Adapt_IMessage().CreateAdaptor(domain_, o);
        return std::unique_ptr<Adapt_IMessage::Adaptor>(static_cast<Adapt_IMessage::Adaptor*>(a.release()));
    }
    std::shared_ptr<script::ScriptDomain> domain_;
};

TEST_F(AdaptersTest, ScriptComponentRunsAwakeStartAndUpdateOnItsObject) {
    script::ScriptObject c = spawn("Full", "hero");
    // No frame has run yet: Awake happens inside the spawn call itself. Start and the first Update
    // then share the first frame, so two frames add one Start and two Updates.
    EXPECT_EQ(text("Fixture.Full", "Log"), "Awake:hero:True");
    frames(2);
    EXPECT_EQ(text("Fixture.Full", "Log"), "Awake:hero:True,Start,Update,Update");
    SceneComponentAdapter::Adaptor* a = adaptorOn("hero");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->ILInstance().sameAs(c));
    EXPECT_EQ(a->lookupCount(), 3);  // Awake, Start, Update: once each
}

TEST_F(AdaptersTest, InheritedScriptMethodsAreForwarded) {
    spawn("Inherited", "child");
    frames(1);
    EXPECT_EQ(text("Fixture.Full", "Log"), "Awake:child:True,Start,Update");
}

TEST_F(AdaptersTest, UpdateWithoutStartLooksStartUpOnce) {
    script::ScriptObject c = spawn("UpdateOnly", "u");
    SceneComponentAdapter::Adaptor* a = adaptorOn("u");
    ASSERT_NE(a, nullptr);
    // A failed search counts as a lookup too. Start is also absent here, so if misses were not
    // remembered the count would pass 3 in the frames below.
    EXPECT_EQ(a->lookupCount(), 1);  // Awake, found absent
    frames(3);
    EXPECT_EQ(std::get<int32_t>(domain_->GetField(c, "updates")), 3);
    EXPECT_EQ(a->lookupCount(), 3);  // Awake, Start, Update: never again
    // Script code finds its component on the object by type.
    EXPECT_TRUE(std::get<bool>(domain_->Invoke("Fixture.Spawn", "Found", {Value(std::string("u"))})));
}

TEST_F(AdaptersTest, AdaptorWithoutInstanceDoesNothing) {
    engine::GameObject* go = engine::GameObject::Create("empty");
    // Added straight from C++, the adaptor has no script object behind it, so its frame calls must
    // return before any method search.
    auto* a = go->AddComponent<SceneComponentAdapter::Adaptor>();
    frames(2);
    EXPECT_EQ(a->lookupCount(), 0);
    EXPECT_EQ(a->ToString(), "");
}

TEST_F(AdaptersTest, ToStringUsesScriptOverrideOrTypeName) {
    spawn("Named", "n");
    spawn("UpdateOnly", "u");
    EXPECT_EQ(adaptorOn("n")->ToString(), "named n");
    EXPECT_EQ(adaptorOn("u")->ToString(), "Fixture.UpdateOnly");
    EXPECT_EQ(enumerator(domain_->New("Fixture.Plain"))->ToString(), "plain text");
    EXPECT_EQ(enumerator(domain_->New("Fixture.ExplicitOnly"))->ToString(), "Fixture.ExplicitOnly");
}

TEST_F(AdaptersTest, ScriptComponentsHeldOnlyByTheirAdaptorSurviveCollection) {
    // The returned handle is dropped at once, leaving the adaptor as the holder on the C++ side.
    // Two updates counted after two collections show that the same instance kept running.
    spawn("UpdateOnly", "kept");
    script::ScriptRuntime::collectGarbage();
    frames(2);
    script::ScriptRuntime::collectGarbage();
    EXPECT_EQ(std::get<int32_t>(domain_->GetField(adaptorOn("kept")->ILInstance(), "updates")), 2);
}

TEST_F(AdaptersTest, EnumeratorMembersAndTheirSecondNames) {
    script::ScriptObject explicitOnly = domain_->New("Fixture.ExplicitOnly");
    auto e = enumerator(explicitOnly);
    // Current is implemented explicitly in this script type, so the plain name finds nothing and
    // the adaptor must try the second, interface-qualified one.
    EXPECT_EQ(script::toText(e->Current()), "explicit");
    EXPECT_TRUE(e->MoveNext());
    e->Reset();  // only explicitly implemented: not found, nothing happens
    EXPECT_EQ(std::get<int32_t>(domain_->GetField(explicitOnly, "resets")), 0);
    e->Dispose();  // no Dispose at all
    EXPECT_TRUE(e->MoveNext());
    EXPECT_FALSE(e->MoveNext());
    // One lookup each for Current, MoveNext, Reset and Dispose: three MoveNext calls share one,
    // and the two misses count as well.
    EXPECT_EQ(e->lookupCount(), 4);

    script::ScriptObject plain = domain_->New("Fixture.Plain");
    auto p = enumerator(plain);
    p->Reset();
    p->Dispose();
    // Repeated calls still reach the script, giving two disposals, but reuse the method found
    // first, so the lookup count stays at 2.
    p->Dispose();
    EXPECT_EQ(std::get<int32_t>(domain_->GetField(plain, "resets")), 1);
    EXPECT_EQ(std::get<int32_t>(domain_->GetField(plain, "disposals")), 2);
    EXPECT_EQ(p->lookupCount(), 2);
}

TEST_F(AdaptersTest, ScriptIteratorsRunAsFrameTasks) {
    auto* host = engine::GameObject::Create("host")->AddComponent<Host>();
    auto start = [&](const char* method, std::initializer_list<Value> args) {
        // std::get throws if the script method returns anything but an object, so a wrong fixture
        // fails here and not inside the scheduler.
        auto routine = std::get<script::ScriptObject>(domain_->Invoke("Fixture.Routines", method, args));
        return host->StartCoroutine(ScriptCoroutine::adapt(routine));
    };
    frames(1);  // frame 1
    start("Counter", {Value(3)});
    frames(4);
    // Runs at once up to its first yield, then once per frame.
    EXPECT_EQ(text("Fixture.Routines", "Frames"), "1 2 3");

    domain_->Invoke("Fixture.Routines", "Clear", {});
    start("Waits", {});  // frame 5, time 0.5
    // Covers frames 6 to 12. At 0.1 s a frame the wait begun in frame 5 ends in frame 10, and the
    // last two entries fall in that same frame.
    frames(7);
    EXPECT_EQ(text("Fixture.Routines", "Frames"), "5 10 10");

    start("Fails", {});
    frames(2);
    EXPECT_TRUE(expectedError("routine failed"));
    // Finished routines and the failed one alike must leave no task behind.
    EXPECT_EQ(engine().tasks().count(), 0u);
}

TEST_F(AdaptersTest, MessageFailsNamingTheMissingMethodAndRetries) {
    auto m = message(domain_->New("Fixture.NoSize"));
    // The second pass shows that a miss is not remembered here, unlike in the other adaptors: the
    // same full error comes again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            m->CalculateSize();
            FAIL() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(),
                         "can't find the method: Fixture.NoSize.CalculateSize:GameWork.Proto.IMessage, paramCount=0");
        }
    }
    // One missing method does not spoil the message; others on the same adaptor still work, here
    // with an empty stream.
    EXPECT_NO_THROW(m->MergeFrom(domain_->New("GameWork.Proto.CodedInputStream", {Value(script::Bytes{})})));
}

// The wire bytes agree with protoc in both directions.
class ProtocTest : public AdaptersTest {
protected:
    // Runs protoc in the given mode, "encode" or "decode", with files as its input and output, and
    // returns what it wrote. A failing command is recorded but does not stop the test.
    std::string protoc(const std::string& mode, const std::string& input) {
        const std::string in = (dir_ / "in.bin").string(), out = (dir_ / "out.bin").string();
        // The temporary stream closes at the end of this statement, so the input is on disk before
        // protoc reads it.
        std::ofstream(in, std::ios::binary) << input;
        const std::string cmd = "protoc --proto_path=" + testsupport::sourceDir() + "/tests/hotfix/fixtures --" + mode +
                                "=fixture.Person person.proto < " + in + " > " + out;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return testsupport::readFile(out);
    }
};

TEST_F(ProtocTest, WrittenBytesDecodeWithProtoc) {
    auto m = message(std::get<script::ScriptObject>(domain_->Invoke("Fixture.Person", "Sample", {})));
    script::Bytes bytes = m->ToByteArray();
    EXPECT_EQ(static_cast<int>(bytes.size()), m->CalculateSize());
    const std::string decoded = protoc("decode", std::string(bytes.begin(), bytes.end()));
    // Protoc prints non-ASCII bytes as octal escapes, so the name is matched byte by byte as
    // UTF-8.
    EXPECT_NE(decoded.find("name: \"\\320\\220\\320\\264\\320\\260 \\351\\233\\252\""), std::string::npos) << decoded;
    // The values probe edges: negative numbers, one beyond 32 bits, zero and 255 bytes in the
    // blob, and 4000000000, which exceeds the signed 32-bit maximum of 2147483647.
    for (const char* line : {"id: -5", "delta: -1234567890123", "active: true", "ratio: 0.25", "city: \"Norhaven\"",
                             "zip: 300", "blob: \"\\000\\377\\007\"", "f32: 4000000000"})
        EXPECT_NE(decoded.find(line), std::string::npos) << line << "\n" << decoded;
}

TEST_F(ProtocTest, ProtocBytesParseIntoScriptMessage) {
    const std::string bytes = protoc("encode",
                                     "name: \"snow\" id: -7 delta: 99 active: true ratio: -1.5 "
                                     "home { city: \"Ice\" zip: 12 } blob: \"\\001\\002\" f32: 1 ");
    script::ScriptObject person = domain_->New("Fixture.Person");
    auto m = message(person);
    m->ParseFrom(script::Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(person.ToString(), "snow|-7|99|True|-1.5|Ice:12|01-02|1");
    // And back: the same bytes as protoc wrote.
    script::Bytes again = m->ToByteArray();
    // Stricter than equal fields: the order and encoding of the fields must match protoc's as
    // well.
    EXPECT_EQ(std::string(again.begin(), again.end()), bytes);
}

TEST_F(ProtocTest, ParserWithFactoryReadsProtocBytesAndSortsWithScriptComparison) {
    auto encode = [&](const std::string& text) {
        const std::string b = protoc("encode", text);
        return Value(script::Bytes(b.begin(), b.end()));
    };
    const Value snow = encode("name: \"snow\" id: 3 home { city: \"Ice\" zip: 12 } f32: 2");
    // Fields left out of the text read back as defaults: 0, False, 0 and an empty blob.
    EXPECT_EQ(script::toText(domain_->Invoke("Fixture.Person", "Parse", {snow})), "snow|3|0|False|0|Ice:12||2");
    // Ids 3, -1 and 2 sort to -1, 2, 3. An unsigned comparison would put fog last.
    EXPECT_EQ(script::toText(domain_->Invoke("Fixture.Person", "SortedById",
                                             {snow, encode("name: \"fog\" id: -1"), encode("name: \"ice\" id: 2")})),
              "fog,ice,snow");
    // Damaged bytes through the parser: the runtime's error, not a crash.
    try {
        domain_->Invoke("Fixture.Person", "Parse", {Value(script::Bytes{0x0a, 0x05, 'a'})});
        ADD_FAILURE() << "parsed";
    } catch (const script::ScriptException& e) {
        EXPECT_EQ(e.managedType(), "GameWork.Proto.InvalidProtocolBufferException");
    }
}

TEST_F(ProtocTest, MalformedBytesFailWithAnError) {
    auto m = message(domain_->New("Fixture.Person"));
    // In turn: a length of 5 with one byte following, a varint whose last byte still announces
    // another, and a tag with field number 0. The same message takes all three, so a failed parse
    // must leave it able to report the next.
    for (const script::Bytes& bad :
         {script::Bytes{0x0a, 0x05, 'a'}, script::Bytes{0x10, 0xff, 0xff}, script::Bytes{0x00}}) {
        try {
            m->ParseFrom(bad);
            ADD_FAILURE() << "parsed";
        } catch (const script::ScriptException& e) {
            EXPECT_EQ(e.managedType(), "GameWork.Proto.InvalidProtocolBufferException");
        }
    }
}

}  // namespace
