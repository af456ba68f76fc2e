#include <gtest/gtest.h>

#include "engine/render/OverlayDrawList.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
using rendertest::RenderTest;

namespace {

std::vector<Vertex> quad(float x0, float y0, float x1, float y1, Color32 c) {
    const uint32_t p = c.packed();
    return {{{x0, y0, 0}, p, {0, 0}}, {{x1, y0, 0}, p, {1, 0}}, {{x1, y1, 0}, p, {1, 1}}, {{x0, y1, 0}, p, {0, 1}}};
}
const std::vector<uint32_t> kQuad = {0, 1, 2, 0, 2, 3};

}  // namespace

TEST_F(RenderTest, OverlayDrawsInScreenPixelsOverCamerasInOrderWithClips) {
    makeCamera(4);
    makeSprite("world", rendertest::solidTexture(4, 4, {255, 0, 0, 255}), {0, 0, 0}, Color::white(), 0.5f);
    int calls = 0;
    const int id = renderer().overlay().addSource([&](OverlayDrawList& list) {
        ++calls;
        // Bottom-left 10x10 block, then a half-transparent white over it.
        list.Add(quad(0, 0, 10, 10, {0, 0, 255, 255}), kQuad);
        list.Add(quad(5, 5, 20, 20, {255, 255, 255, 128}), kQuad);
        // Clipped to a 4x4 square at (40, 60).
        list.Add(quad(30, 50, 70, 90, {0, 255, 0, 255}), kQuad, {}, {}, ClipRect{40, 60, 4, 4});
    });
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(screenPixel(2, 2), (Color32{0, 0, 255, 255}));
    const Color32 blend = screenPixel(7, 7);
    EXPECT_NEAR(blend.r, 128, 2);
    EXPECT_NEAR(blend.b, 255, 2);
    EXPECT_EQ(screenPixel(41, 61), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(screenPixel(45, 61), (Color32{255, 0, 0, 255}));  // outside the clip: the sprite
    // The list is emptied after each frame; a removed source draws nothing more.
    EXPECT_TRUE(renderer().overlay().empty());
    renderer().overlay().removeSource(id);
    frames(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(screenPixel(2, 2), (Color32{255, 0, 0, 255}));
}

TEST_F(RenderTest, OverlayTexturedDrawsSampleTheirTextureAndRefuseBadIndices) {
    auto tex = rendertest::splitTexture({255, 0, 0, 255}, {0, 255, 0, 255});
    auto& list = renderer().overlay();
    list.Add(quad(0, 0, 96, 128, {255, 255, 255, 255}), kQuad, Material::DefaultUI(), TextureRef(tex));
    // Index 7 is past the four vertices: that triangle is dropped, the other kept.
    list.Add(quad(0, 0, 10, 10, {0, 0, 255, 255}), std::vector<uint32_t>{0, 1, 7, 0, 2, 3});
    frames(1);
    EXPECT_EQ(screenPixel(10, 64), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(screenPixel(80, 64), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(screenPixel(2, 8), (Color32{0, 0, 255, 255}));  // upper-left triangle kept
    EXPECT_EQ(screenPixel(8, 2), (Color32{255, 0, 0, 255}));  // lower-right one dropped
}
