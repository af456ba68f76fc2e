/*
 * Draws into render textures on a live renderer, reads the pixels back and compares colours. The
 * tests follow a target through creation, loss and destruction, then go through the pool of
 * temporaries, blits with and without a material, a camera's chain of effects and hooks, capture
 * to encoded images, and sizes the device refuses. The two-pass shader ties several of them
 * together: its invert pass makes a trip through the chain visible, since one inversion turns red
 * to cyan and a second brings red back. The tests that use that shader register its source before
 * looking it up by name.
 */
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

const Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};

// Reads the whole target back for a single pixel, rows packed without padding: in an 8x4 target,
// (7, 3) is index 3 * 8 + 7 = 31, the last one. at() throws on an index past the end, so an empty
// or short read fails the test instead of reading stray memory.
Color32 pixelOf(Renderer& r, RenderTexture* rt, int x, int y) {
    const Image img = r.ReadImage(rt);
    return img.pixels.at(size_t(y) * img.width + x);
}

// Two passes: 0 writes _Tint, 1 inverts what it samples; WIPE turns pass 0 blue.
const std::string kTwoPass = R"(#shader "Test/TwoPass"
#keywords WIPE
#common
uniform mat4 nh_MatrixVP;
#pass
#vertex
layout(location = 0) in vec3 nh_Position;
void main() { gl_Position = nh_MatrixVP * vec4(nh_Position, 1.0); }
#fragment
uniform vec4 _Tint;
out vec4 o;
void main() {
#ifdef WIPE
    o = vec4(0.0, 0.0, 1.0, 1.0);
#else
    o = _Tint;
#endif
}
#pass invert
)" + rendertest::kBlitVertex +
                             R"(uniform sampler2D _MainTex;
in vec2 uv;
out vec4 o;
void main() { o = vec4(1.0 - texture(_MainTex, uv).rgb, 1.0); }
)";

}  // namespace

TEST_F(RenderTest, RenderTextureLifecycleAndLostContents) {
    auto rt = std::make_shared<RenderTexture>(8, 4);
    EXPECT_FALSE(rt->IsCreated());
    // Not yet created is a different state from lost: only a target that had contents can lose
    // them.
    EXPECT_FALSE(rt->contentsLost());
    ASSERT_TRUE(rt->Create());
    EXPECT_TRUE(rt->IsCreated());
    // A new target starts transparent black.
    EXPECT_EQ(pixelOf(renderer(), rt.get(), 3, 2), (Color32{0, 0, 0, 0}));
    rt->Clear({0, 1, 0, 1});
    EXPECT_EQ(pixelOf(renderer(), rt.get(), 7, 3), kGreen);

    rt->LoseContents();
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_TRUE(rt->contentsLost());
    // Used again, it is made again, empty, and no longer lost.
    rt->Clear({1, 0, 0, 1});
    EXPECT_TRUE(rt->IsCreated());
    EXPECT_FALSE(rt->contentsLost());

    auto other = std::make_shared<RenderTexture>(2, 2);
    other->Create();
    // The static call has to reach both targets. Clear above made rt again and reset its lost
    // flag, so the flag seen next comes from this call.
    RenderTexture::LoseAllContents();
    EXPECT_TRUE(rt->contentsLost());
    EXPECT_TRUE(other->contentsLost());

    // Destroy is final, unlike LoseContents: a later Create is refused instead of making the
    // target again.
    rt->Destroy();
    EXPECT_FALSE(rt->IsCreated());
    EXPECT_FALSE(rt->Create());
}

TEST_F(RenderTest, TemporariesAreReusedBySizeAndFormatAndFreedWhenIdle) {
    // The pool is static and may already hold temporaries of earlier tests, so the end is compared
    // with this count and not with zero.
    const size_t before = RenderTexture::temporaryCount();
    auto a = RenderTexture::GetTemporary(360, 640);
    auto b = RenderTexture::GetTemporary(360, 640);
    EXPECT_NE(a, b);
    RenderTexture::ReleaseTemporary(a);
    // The returned pointer is dropped, but this call takes the texture out of the pool again,
    // which is why a is released a second time below.
    EXPECT_EQ(RenderTexture::GetTemporary(360, 640), a);
    auto c = RenderTexture::GetTemporary(360, 640, 0, RenderTextureFormat::R8);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    for (auto& t : {a, b, c}) RenderTexture::ReleaseTemporary(t);
    frames(20);
    EXPECT_LE(RenderTexture::temporaryCount(), before);
    // The local pointer keeps the object alive after the pool has let go of it, so its destroyed
    // state can still be asked.
    EXPECT_TRUE(a->isDestroyed());
}

TEST_F(RenderTest, BlitCopiesScalesAndRunsMaterialPasses) {
    auto split = rendertest::splitTexture(kRed, kGreen);
    auto big = std::make_shared<RenderTexture>(16, 8);
    renderer().Blit(TextureRef(split), big.get());  // scaled copy
    // Columns 1 and 14 of 16 lie far from the colour edge at column 8, so filtering during the
    // scaling cannot tint them.
    EXPECT_EQ(pixelOf(renderer(), big.get(), 1, 4), kRed);
    EXPECT_EQ(pixelOf(renderer(), big.get(), 14, 4), kGreen);

    ASSERT_TRUE(Shader::RegisterSource(kTwoPass));
    auto shader = Shader::Find("Test/TwoPass");
    ASSERT_TRUE(shader);
    EXPECT_TRUE(shader->isSupported());
    auto mat = std::make_shared<Material>(shader);
    mat->SetColor("_Tint", {1, 0, 0, 1});
    auto small = std::make_shared<RenderTexture>(4, 4);
    renderer().Blit({}, small.get(), mat.get(), 0);  // no source
    EXPECT_EQ(pixelOf(renderer(), small.get(), 2, 2), kRed);
    // _Tint is still red, so blue can only come from the WIPE branch of the same pass.
    mat->EnableKeyword("WIPE");
    renderer().Blit({}, small.get(), mat.get(), 0);
    EXPECT_EQ(pixelOf(renderer(), small.get(), 2, 2), kBlue);
    // Pass 1 from a source; onto itself it goes through a copy.
    renderer().Blit(TextureRef(small), small.get(), mat.get(), 1);
    // The target held blue: 1 - (0, 0, 1) is (1, 1, 0), which is yellow, and the pass writes alpha
    // 1 itself.
    EXPECT_EQ(pixelOf(renderer(), small.get(), 1, 1), (Color32{255, 255, 0, 255}));
    // A pass the shader lacks draws nothing and says so.
    renderer().Blit({}, small.get(), mat.get(), 7);
    EXPECT_TRUE(expectedError("has no pass 7"));
    // Still the yellow from before: the refused blit has neither drawn nor cleared.
    EXPECT_EQ(pixelOf(renderer(), small.get(), 1, 1), (Color32{255, 255, 0, 255}));
}

namespace {
// Inverts the camera image through pass 1 of the two-pass shader.
class InvertEffect : public CameraEffect {
public:
    MaterialPtr mat;
    bool disableSelf = false;
    // Counted before the disableSelf check, so the call in which the effect turns itself off is
    // included.
    int calls = 0;
    // The destination is null when this is the last step of the chain and writes to the screen;
    // get() then hands Blit a null target. With disableSelf set it returns without writing
    // anything.
    void OnRenderImage(const RenderTexturePtr& source, const RenderTexturePtr& destination) override {
        ++calls;
        if (disableSelf) {
            setEnabled(false);
            return;
        }
        Renderer::instance().Blit(TextureRef(source), destination.get(), mat.get(), 1);
    }
};
}  // namespace

TEST_F(RenderTest, CameraEffectsAndHooksChainFromTheCameraImageToItsTarget) {
    ASSERT_TRUE(Shader::RegisterSource(kTwoPass));
    Camera* cam = makeCamera(4, {0, 0, -10}, {0, 0, 0, 1});
    makeSprite("s", rendertest::solidTexture(4, 4, kRed), {0, 0, 0});
    auto* effect = cam->gameObject()->AddComponent<InvertEffect>();
    effect->mat = std::make_shared<Material>(Shader::Find("Test/TwoPass"));
    frames(1);
    EXPECT_EQ(screenPixel(48, 64), (Color32{0, 255, 255, 255}));  // red inverted
    EXPECT_EQ(screenPixel(2, 2), (Color32{255, 255, 255, 255}));  // black inverted

    // A hook after the effect sees the inverted image and writes the target.
    std::vector<std::pair<int, int>> sizes;
    // The lambda holds sizes and effect by reference, so it must be removed while both still
    // exist.
    const int id = cam->addPostRenderHook([&](const RenderTexturePtr& src, const RenderTexturePtr& dst) {
        sizes.emplace_back(src->width(), src->height());
        EXPECT_EQ(dst, nullptr);  // the screen
        Renderer::instance().Blit(TextureRef(src), dst.get(), effect->mat.get(), 1);
    });
    frames(1);
    // Inverted twice, by the effect and then by the hook: red to cyan to red.
    EXPECT_EQ(screenPixel(48, 64), kRed);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], (std::pair<int, int>{kW, kH}));
    cam->removePostRenderHook(id);

    // A hook that throws is logged and the picture goes through.
    const int bad = cam->addPostRenderHook(
        [](const RenderTexturePtr&, const RenderTexturePtr&) { throw AssetError("effect texture is not readable"); });
    frames(1);
    EXPECT_TRUE(expectedError("Camera effect failed: effect texture is not readable"));
    // Cyan is the effect's output, so what the failed hook was given went on to the screen
    // unchanged.
    EXPECT_EQ(screenPixel(48, 64), (Color32{0, 255, 255, 255}));
    cam->removePostRenderHook(bad);

    // An effect that turns itself off mid-frame still lets the picture through.
    effect->disableSelf = true;
    frames(1);
    // One call in each of the four frames so far; the frame after this one must not add a fifth.
    EXPECT_EQ(effect->calls, 4);
    EXPECT_EQ(screenPixel(48, 64), kRed);
    frames(1);
    EXPECT_EQ(effect->calls, 4);
}

TEST_F(RenderTest, CaptureRendersOneCameraIntoATargetAndEncodes) {
    Camera* cam = makeCamera(2, {0, 0, -10}, {0, 0, 1, 1});
    cam->setEnabled(false);  // captured on demand only
    makeSprite("s", rendertest::splitTexture(kRed, kGreen), {0, 0, 0}, Color::white(), 2);
    auto target = std::make_shared<RenderTexture>(16, 16);
    cam->targetTexture = target;
    cam->Render();
    const auto rgba = renderer().ReadPixels(target.get(), PixelFormat::RGBA32);
    const auto rgb = renderer().ReadPixels(target.get(), PixelFormat::RGB24);
    ASSERT_EQ(rgba.size(), 16u * 16 * 4);
    ASSERT_EQ(rgb.size(), 16u * 16 * 3);
    // 4 units high over 16 px: the 2-unit sprite covers the middle 8x8.
    auto at = [&](int x, int y) { return &rgb[size_t(y * 16 + x) * 3]; };
    // At 4 px a unit the sprite spans columns 4 to 11 with its colour edge at 8: x = 5 is red, x =
    // 10 green, and (1, 1) shows the blue background.
    EXPECT_EQ(at(5, 8)[0], 255);
    EXPECT_EQ(at(10, 8)[1], 255);
    EXPECT_EQ(at(1, 1)[2], 255);
    EXPECT_EQ(rgba[size_t(8 * 16 + 5) * 4 + 3], 255);

    const Image img = renderer().ReadImage(target.get());
    auto png = ImageCodec::Decode(ImageCodec::EncodePng(img.width, img.height, img.pixels));
    ASSERT_TRUE(png);
    EXPECT_EQ(png->pixels, img.pixels);
    // As a texture: RGB24 reads opaque, whatever the target's alpha.
    target->Clear({1, 0, 0, 0.25f});
    auto opaque = renderer().ReadTexture(target.get(), PixelFormat::RGB24);
    auto withAlpha = renderer().ReadTexture(target.get(), PixelFormat::RGBA32);
    ASSERT_TRUE(opaque && withAlpha);
    EXPECT_EQ(opaque->GetPixel(3, 3), kRed);
    // 0.25 * 255 = 63.75, rounded to 64.
    EXPECT_EQ(withAlpha->GetPixel(3, 3).a, 64);
    // img was read before the Clear above, so it still holds the camera's picture. JPEG is lossy,
    // hence a threshold where the PNG had to match exactly.
    auto jpg = ImageCodec::Decode(ImageCodec::EncodeJpeg(img.width, img.height, img.pixels, 75));
    ASSERT_TRUE(jpg);
    EXPECT_EQ(jpg->width, 16);
    EXPECT_GT(jpg->pixels[1 * 16 + 1].b, 200);
}

TEST_F(RenderTest, OversizedTargetsAndTexturesAreRefusedWithoutStoppingTheFrame) {
    auto huge = std::make_shared<RenderTexture>(100000, 8);
    huge->setName("huge");
    EXPECT_FALSE(huge->Create());
    EXPECT_FALSE(huge->IsCreated());
    EXPECT_TRUE(expectedError("Render texture 'huge' 100000x8 is larger than this device draws"));
    renderer().Blit({}, huge.get());  // nothing to draw into: no-op
    EXPECT_TRUE(renderer().ReadPixels(huge.get(), PixelFormat::RGBA32).empty());

    // An image past the limit draws white, and the frame goes on.
    makeCamera(4, {0, 0, -10}, {0, 0, 0, 1});
    auto wide = std::make_shared<Texture>(70000, 1);
    wide->setName("wide");
    // 70000 px at 35000 px a unit make the sprite 2 units wide but only 1/35000 high; the scale on
    // the next line stretches that to 2.
    auto* sr = makeSprite("s", wide, {0, 0, 0}, {1, 0, 0, 1}, 70000.0f / 2);
    sr->transform()->setLocalScale({1, 70000, 1});  // 2 units square
    frames(2);
    EXPECT_TRUE(expectedError("Texture 'wide' 70000x1 is larger than this device draws"));
    EXPECT_EQ(screenPixel(48, 64), kRed);
}
