// Pictures compared with goldens in tests/render/golden (decoded pixels,
// per-channel tolerance, bound on differing pixels).
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

// A 32x16 atlas: left a snow-roofed house on transparency, right a tree.
TexturePtr atlas() {
    auto t = std::make_shared<Texture>(32, 16);
    t->setName("atlas");
    auto put = [&](int x, int y, Color32 c) { t->raw()[size_t(y) * 32 + x] = c; };
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if (y < 9 && x >= 2 && x < 14)
                put(x, y, (x + y) % 5 == 0 ? Color32{150, 90, 60, 255} : Color32{190, 120, 80, 255});
            if (y >= 9 && std::abs(x - 8) <= 15 - y) put(x, y, {240, 245, 255, 255});     // roof with snow
            if (y < 5 && x >= 7 && x < 10) put(x, y, {70, 40, 30, 255});                  // door
            if (y >= 4 && y < 7 && (x == 4 || x == 11)) put(x, y, {255, 220, 120, 255});  // windows
        }
    for (int y = 0; y < 16; ++y)
        for (int x = 16; x < 32; ++x) {
            const int cx = x - 24;
            if (y < 4 && std::abs(cx) <= 1) put(x, y, {90, 60, 40, 255});
            else if (y >= 4 && std::abs(cx) <= (16 - y) / 2)
                put(x, y, y % 3 == 0 ? Color32{230, 240, 250, 255} : Color32{40, 110, 70, 255});
        }
    t->filterMode = FilterMode::Point;
    t->Apply();
    return t;
}

SpriteRenderer* place(Engine& e, const TexturePtr& tex, Rect rect, Vector3 pos, float scale = 1,
                      Color tint = Color::white()) {
    GameObject* go = e.createObject("sprite");
    go->transform()->setPosition(pos);
    go->transform()->setLocalScale({scale, scale, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->sprite = Sprite::Create(tex, rect, {0.5f, 0.0f}, 8);
    sr->color = tint;
    return sr;
}

// A little street: ground, houses and trees overlapping by depth (lower Y is
// nearer, so it has the smaller Z), one tinted, one flipped, one turned.
void buildStreet(Engine& e) {
    auto tex = atlas();
    const Rect house{0, 0, 16, 16}, tree{16, 0, 16, 16};
    auto ground = rendertest::solidTexture(4, 4, {200, 215, 230, 255});
    GameObject* g = e.createObject("ground");
    g->transform()->setPosition({0, -4, 50});
    auto* gs = g->AddComponent<SpriteRenderer>();
    gs->sprite = Sprite::Create(ground, {0, 0, 4, 4}, {0.5f, 0.5f}, 0.5f);
    place(e, tex, house, {-2.0f, 0.5f, 0.5f});
    place(e, tex, tree, {-0.5f, 0.0f, 0.0f});
    place(e, tex, house, {1.2f, -0.8f, -0.8f}, 1.3f, {0.7f, 0.8f, 1.0f, 1});
    place(e, tex, tree, {2.4f, 0.8f, 0.8f}, 0.8f)->flipX = true;
    auto* turned = place(e, tex, tree, {-2.2f, -2.2f, -2.2f}, 1.0f, {1, 1, 1, 0.6f});
    turned->transform()->setLocalEulerAngles({0, 0, 20});
}

// Pass 0: horizontal 3-tap blur with a cold tint; pass 1: mixes _MainTex
// with _SrcTex by _Blend.
const std::string kChainShader = R"(#shader "Test/Chain"
#common
uniform mat4 nh_MatrixVP;
#pass blur
)" + rendertest::kBlitVertex + R"(uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
in vec2 uv;
out vec4 o;
void main() {
    vec2 d = vec2(_MainTex_TexelSize.x, 0.0);
    vec4 c = (texture(_MainTex, uv - d) + texture(_MainTex, uv) + texture(_MainTex, uv + d)) / 3.0;
    o = vec4(c.rgb * vec3(0.8, 0.9, 1.1), 1.0);
}
#pass mix
)" + rendertest::kBlitVertex + R"(uniform sampler2D _MainTex;
uniform sampler2D _SrcTex;
uniform float _Blend;
in vec2 uv;
out vec4 o;
void main() { o = vec4(mix(texture(_SrcTex, uv).rgb, texture(_MainTex, uv).rgb, _Blend), 1.0); }
)";

}  // namespace

TEST_F(RenderTest, GoldenSpriteScene) {
    makeCamera(4, {0, -1, -10}, {0.55f, 0.65f, 0.78f, 1});
    buildStreet(engine());
    frames(1);
    EXPECT_TRUE(rendertest::matchesGolden(renderer().ReadImage(nullptr), "sprite_scene"));
}

TEST_F(RenderTest, GoldenRenderTextureBlitChain) {
    ASSERT_TRUE(Shader::RegisterSource(kChainShader));
    // The street into a render texture, a third of it down, blurred, then
    // mixed back over the full-size image onto the screen.
    Camera* cam = makeCamera(4, {0, -1, -10}, {0.55f, 0.65f, 0.78f, 1});
    auto full = std::make_shared<RenderTexture>(kW, kH);
    cam->targetTexture = full;
    buildStreet(engine());
    frames(1);
    auto small = RenderTexture::GetTemporary(kW / 3, kH / 3);
    auto small2 = RenderTexture::GetTemporary(kW / 3, kH / 3);
    auto mat = std::make_shared<Material>(Shader::Find("Test/Chain"));
    renderer().Blit(TextureRef(full), small.get());
    renderer().Blit(TextureRef(small), small2.get(), mat.get(), 0);
    mat->SetTexture("_SrcTex", TextureRef(full));
    mat->SetFloat("_Blend", 0.6f);
    renderer().Blit(TextureRef(small2), nullptr, mat.get(), 1);
    RenderTexture::ReleaseTemporary(small);
    RenderTexture::ReleaseTemporary(small2);
    EXPECT_TRUE(rendertest::matchesGolden(renderer().ReadImage(nullptr), "blit_chain"));
}

TEST_F(RenderTest, GoldenCapturedCameraPass) {
    ASSERT_TRUE(Shader::RegisterSource(kChainShader));
    // An on-demand camera with a post-render pass, captured into a target.
    Camera* cam = makeCamera(3, {0, -0.5f, -10}, {0.15f, 0.2f, 0.3f, 1});
    cam->setEnabled(false);
    buildStreet(engine());
    auto mat = std::make_shared<Material>(Shader::Find("Test/Chain"));
    cam->addPostRenderHook([&](const RenderTexturePtr& src, const RenderTexturePtr& dst) {
        Renderer::instance().Blit(TextureRef(src), dst.get(), mat.get(), 0);
    });
    auto target = std::make_shared<RenderTexture>(64, 48);
    cam->targetTexture = target;
    cam->Render();
    EXPECT_TRUE(rendertest::matchesGolden(renderer().ReadImage(target.get()), "captured_camera"));
}
