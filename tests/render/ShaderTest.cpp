/*
 * Checks shaders in two stages. The plain tests parse source text and work with a material's
 * values, without the render fixture; the last one runs on the renderer, where the GLSL is
 * compiled and a broken shader must not stop a frame. Parsing and registering look at the
 * directives around the GLSL, so a shader can be registered and found and still be unsupported.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
using rendertest::RenderTest;

TEST(ShaderParseTest, MalformedSourcesAreRefusedWithTheLine) {
    struct Case {
        const char* what;
        const char* source;
        // Looked for inside the error, so the rest of the wording may change. Lines count from 1
        // with the #shader line first.
        const char* reason;
    };
    const Case cases[] = {
        {"no name", "#pass\n#vertex\nvoid main(){}\n#fragment\nvoid main(){}\n", "no #shader name"},
        {"no pass", "#shader \"A\"\n", "no #pass"},
        {"stage missing", "#shader \"A\"\n#pass\n#vertex\nvoid main(){}\n", "lacks its #vertex or #fragment"},
        {"glsl outside", "#shader \"A\"\nfloat x;\n", "line 2: GLSL outside"},
        {"bad blend", "#shader \"A\"\n#pass\n#blend Sometimes Never\n", "line 3: unknown blend factor"},
        {"blend outside", "#shader \"A\"\n#blend One One\n", "#blend outside a pass"},
        {"bad queue", "#shader \"A\"\n#queue soon\n", "#queue needs a number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Shader::Parse(c.source, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

TEST(ShaderParseTest, PassesBlendKeywordsAndQueueAreRead) {
    std::string error;
    auto s = Shader::Parse(R"(#shader "Custom/Five"
#queue 3100
#keywords WIPE FOG
#common
uniform mat4 nh_MatrixVP;
#pass first
#blend SrcAlpha OneMinusSrcAlpha, One OneMinusSrcAlpha
#vertex
void main() {}
#fragment
void main() {}
#pass
#blend off
#vertex
void main() {}
#fragment
void main() {}
)",
                           &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->name(), "Custom/Five");
    EXPECT_EQ(s->renderQueue(), 3100);
    // An assertion, because the checks below index both passes.
    ASSERT_EQ(s->passCount(), 2);
    EXPECT_EQ(s->passes()[0].name, "first");
    EXPECT_TRUE(s->passes()[0].blend.enabled);
    EXPECT_EQ(s->passes()[0].blend.dst, BlendFactor::OneMinusSrcAlpha);
    // The pair after the comma sets the alpha factors apart from the colour ones: source alpha is
    // One while source colour is SrcAlpha.
    EXPECT_EQ(s->passes()[0].blend.srcAlpha, BlendFactor::One);
    EXPECT_FALSE(s->passes()[1].blend.enabled);
    // The index follows the order of the #keywords line, WIPE 0 and FOG 1; -1 marks a keyword the
    // shader does not declare.
    EXPECT_EQ(s->keywordIndex("FOG"), 1);
    EXPECT_EQ(s->keywordIndex("RAIN"), -1);
    EXPECT_NE(s->common().find("nh_MatrixVP"), std::string::npos);
}

TEST(ShaderParseTest, MaterialPropertiesByNameAndIdAndKeywords) {
    EXPECT_EQ(Shader::PropertyToID("_Blend"), Shader::PropertyToID("_Blend"));
    EXPECT_NE(Shader::PropertyToID("_Blend"), Shader::PropertyToID("_WipeTex"));
    EXPECT_EQ(Shader::PropertyName(Shader::PropertyToID("_WipeSize")), "_WipeSize");
    auto shader =
        Shader::Parse("#shader \"K\"\n#keywords WIPE\n#pass\n#vertex\nvoid main(){}\n#fragment\nvoid main(){}\n");
    ASSERT_TRUE(shader);
    Material m(shader);
    const int blend = Shader::PropertyToID("_Blend");
    m.SetFloat(blend, 0.25f);
    // Set by id and read by name: both lead to the same value. 0.25 is exact in binary, so plain
    // equality holds.
    EXPECT_EQ(m.GetFloat("_Blend"), 0.25f);
    m.SetVector("_WipeSize", {0.8f, 8.5f, 0, 0});
    EXPECT_EQ(m.GetVector(Shader::PropertyToID("_WipeSize")), (Vector4{0.8f, 8.5f, 0, 0}));
    m.SetColor("_Color", {1, 0.5f, 0, 1});
    EXPECT_EQ(m.color(), (Color{1, 0.5f, 0, 1}));
    EXPECT_FALSE(m.HasProperty("_Missing"));
    EXPECT_EQ(m.GetFloat("_Missing"), 0.0f);
    // The queue of a shader without a #queue line.
    EXPECT_EQ(m.renderQueue(), 2000);
    m.EnableKeyword("WIPE");
    m.EnableKeyword("WIPE");
    m.EnableKeyword("UNDECLARED");
    // Enabling twice counts once. UNDECLARED is remembered by name, which makes two enabled
    // keywords, but it has no index in the shader and so no bit: the mask is 1 << 0.
    EXPECT_EQ(m.keywordMask(), 1u);
    EXPECT_EQ(m.enabledKeywords().size(), 2u);
    // One disable undoes both enables, as they are not counted.
    m.DisableKeyword("WIPE");
    EXPECT_FALSE(m.IsKeywordEnabled("WIPE"));
    EXPECT_EQ(m.keywordMask(), 0u);
    // A copy carries the values and then goes its own way.
    Material copy(m);
    copy.SetFloat(blend, 1);
    EXPECT_EQ(m.GetFloat(blend), 0.25f);
}

TEST_F(RenderTest, BuiltInShadersAreFoundAndSupportedAndBrokenOnesAreNot) {
    for (const char* name : {"Sprites/Default", "UI/Default", "Unlit/Texture", "Hidden/BlitCopy"}) {
        auto s = Shader::Find(name);
        ASSERT_TRUE(s) << name;
        EXPECT_TRUE(s->isSupported()) << name;
    }
    EXPECT_EQ(Shader::Find("Custom/Nothing"), nullptr);
    // Registration succeeds because the directives are well formed; the undefined name in the
    // fragment stage only comes out when the GLSL is compiled.
    ASSERT_TRUE(Shader::RegisterSource(
        "#shader \"Test/Broken\"\n#pass\n#vertex\nvoid main() { gl_Position = vec4(0.0); }\n#fragment\n"
        "out vec4 o;\nvoid main() { o = undefinedThing; }\n"));
    auto broken = Shader::Find("Test/Broken");
    ASSERT_TRUE(broken);
    EXPECT_FALSE(broken->isSupported());
    EXPECT_TRUE(expectedError("does not compile"));
    // A material of a broken shader draws nothing and does not stop the frame.
    makeCamera(4, {0, 0, -10}, {0, 0, 0, 1});
    auto* sr = makeSprite("s", rendertest::solidTexture(2, 2, {255, 0, 0, 255}), {0, 0, 0});
    sr->setSharedMaterial(std::make_shared<Material>(broken));
    frames(1);
    // The black clear colour shows where the red sprite would have been.
    EXPECT_EQ(screenPixel(48, 64), (Color32{0, 0, 0, 255}));
    // A destroyed shader is gone for Find and unsupported.
    broken->Destroy();
    // The pointer held here keeps the object alive, so it can still be asked after it has left the
    // registry.
    EXPECT_EQ(Shader::Find("Test/Broken"), nullptr);
    EXPECT_FALSE(broken->isSupported());
}
