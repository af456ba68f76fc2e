/*
 * Checks pixel reads and writes on a texture, the error raised once reading is switched off, and
 * what handles report after destruction. The tests build their own 2x2 image, so a changed wrap
 * mode, pixel or readable flag in one cannot leak into the next.
 */
#include <gtest/gtest.h>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/core/Handle.h"

using namespace engine;

namespace {

// 2x2: bottom row black, white; top row red, blue.
std::shared_ptr<Texture> quad() {
    auto t = std::make_shared<Texture>(2, 2);
    const Color32 px[] = {{0, 0, 0, 255}, {255, 255, 255, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}};
    t->SetPixels(0, 0, 2, 2, px);
    return t;
}

TEST(TextureTest, RowsAreBottomUpAndTexelCentresReadExactly) {
    auto t = quad();
    EXPECT_EQ(t->GetPixel(1, 0), (Color32{255, 255, 255, 255}));
    EXPECT_EQ(t->GetPixel(0, 1), (Color32{255, 0, 0, 255}));
    // A texel centre lies at (index + 0.5) / size, so texel (0, 1) of a 2x2 image is sampled at
    // (0.25, 0.75) without blending.
    EXPECT_EQ(t->GetPixelBilinear(0.25f, 0.75f).toColor32(), (Color32{255, 0, 0, 255}));
    // Half-way between the four centres: their mean.
    const Color mid = t->GetPixelBilinear(0.5f, 0.5f);
    EXPECT_NEAR(mid.r, 0.5f, 1e-6);
    EXPECT_NEAR(mid.g, 0.25f, 1e-6);
    EXPECT_NEAR(mid.b, 0.5f, 1e-6);
    // Clamped outside the image.
    EXPECT_EQ(t->GetPixelBilinear(-1.0f, 0.0f).toColor32(), (Color32{0, 0, 0, 255}));
    t->wrapMode = WrapMode::Repeat;
    // Column -1 wraps to 1 and row 2 wraps to 0, which is the white texel.
    EXPECT_EQ(t->GetPixel(-1, 2), (Color32{255, 255, 255, 255}));
}

TEST(TextureTest, BlockWritesDropWhatFallsOutside) {
    auto t = quad();
    const Color32 green{0, 255, 0, 255};
    const std::vector<Color32> block(4, green);
    // The block covers columns and rows 1 to 2, so just its first texel lands, on (1, 1).
    t->SetPixels(1, 1, 2, 2, block);
    EXPECT_EQ(t->GetPixel(1, 1), green);
    EXPECT_EQ(t->GetPixel(0, 0), (Color32{0, 0, 0, 255}));
    const uint64_t before = t->version();
    t->Apply();
    EXPECT_GT(t->version(), before);
}

TEST(TextureTest, UnreadableTextureRaisesACatchableError) {
    auto t = quad();
    t->setName("icon");
    t->setReadable(false);
    try {
        t->GetPixel(0, 0);
        FAIL() << "expected AssetError";
    } catch (const AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("'icon' is not readable"), std::string::npos);
    }
    EXPECT_THROW(t->GetPixelBilinear(0.5f, 0.5f), AssetError);
}

TEST(TextureTest, DestroyedAssetReadsAsNoneThroughEveryHandle) {
    auto t = quad();
    Handle<Texture> a(t.get()), b(t.get());
    auto sprite = Sprite::Create(t, {0, 0, 2, 1});
    // UVs are the rectangle divided by the texture size: 2/2 wide, 1/2 high.
    EXPECT_EQ(sprite->outerUV(), (Vector4{0, 0, 1, 0.5f}));
    t->Destroy();
    // t still owns the memory here, so the handles turn false because of Destroy, not because the
    // object was freed.
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
}

}  // namespace
