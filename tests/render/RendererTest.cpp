/*
 * Renders small scenes through the engine's frame loop and checks single screen pixels and the
 * renderer's draw statistics. The screen is 96x128 px, so a camera of orthographic size 4 shows
 * 6x8 units at 16 px a unit, with the world origin at pixel (48, 64) when the camera is centred on
 * it; the pixel coordinates in the tests follow from that. Most tests build a camera and sprites,
 * run a frame and then look, as pixels and statistics describe the last frame drawn.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "tests/render/RenderTestSupport.h"

using namespace engine;
using rendertest::RenderTest;

namespace {
const Color32 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255};
}

TEST_F(RenderTest, SpriteCoversItsRectAndTheClearColourTheRest) {
    makeCamera(4);  // 8 units high over 128 px: 16 px a unit
    auto tex = rendertest::solidTexture(4, 4, kRed);
    makeSprite("s", tex, {0, 0, 0});  // 4 px at 4 ppu = 1 unit = 16 px, centred
    frames(1);
    EXPECT_EQ(screenPixel(48, 64), kRed);
    // The sprite spans x 40 to 55 and y 56 to 71, so this pixel is just inside its corner and the
    // next one checked is just outside.
    EXPECT_EQ(screenPixel(41, 57), kRed);
    EXPECT_EQ(screenPixel(38, 54), (Color32{26, 26, 51, 255}));
    EXPECT_EQ(renderer().stats().cameras, 1);
}

TEST_F(RenderTest, DrawOrderIsQueueThenFarToNearThenCreation) {
    makeCamera(4);
    auto red = rendertest::solidTexture(4, 4, kRed), green = rendertest::solidTexture(4, 4, kGreen),
         blue = rendertest::solidTexture(4, 4, kBlue);
    // Near green created first, far red second: red is drawn first, green on top.
    makeSprite("near", green, {0, 0, 1});
    makeSprite("far", red, {0, 0, 5});
    // Same depth: the later one is on top.
    makeSprite("tie1", red, {-2, 0, 0});
    makeSprite("tie2", blue, {-2, 0, 0});
    // A lower queue draws first whatever its depth.
    auto* early = makeSprite("early", blue, {2, 0, -5});
    // material() gives this sprite a material of its own, so the lower queue does not reach the
    // others. By depth alone the blue sprite at z -5 would cover the red one at z 9.
    early->material()->setRenderQueue(1000);
    makeSprite("late", red, {2, 0, 9});
    frames(1);
    EXPECT_EQ(screenPixel(48, 64), kGreen);
    // x = -2 is 32 px left of the centre, pixel 16. Both sprites there share a depth, so blue wins
    // by being created later.
    EXPECT_EQ(screenPixel(16, 64), kBlue);
    EXPECT_EQ(screenPixel(80, 64), kRed);
}

TEST_F(RenderTest, ScreenAndWorldPointsAgreeWithWhatIsDrawn) {
    Camera* cam = makeCamera(4, {3, -2, -500});
    const Vector3 w = cam->ScreenToWorldPoint({72, 100, 500});
    // The half width is 4 * 96 / 128 = 3. Pixel 72 is halfway from the centre to the right edge,
    // so x = 3 + 0.5 * 3 = 4.5; likewise y = -2 + 0.5625 * 4 = 0.25. The 500 is a distance from
    // the camera at z -500, which lands on z 0.
    EXPECT_NEAR(w.x, 3 + (72.0f / 96 * 2 - 1) * 3, 1e-4);
    EXPECT_NEAR(w.y, -2 + (100.0f / 128 * 2 - 1) * 4, 1e-4);
    EXPECT_NEAR(w.z, 0, 1e-4);
    const Vector3 back = cam->WorldToScreenPoint(w);
    EXPECT_NEAR(back.x, 72, 1e-3);
    EXPECT_NEAR(back.y, 100, 1e-3);
    EXPECT_NEAR(back.z, 500, 1e-3);
    const Ray ray = cam->ScreenPointToRay({72, 100, 0});
    EXPECT_NEAR(ray.origin.x, w.x, 1e-4);
    // Under an orthographic camera the rays are parallel: the pixel moves the origin, not the
    // direction.
    EXPECT_EQ(ray.direction, (Vector3{0, 0, 1}));
    // A sprite placed at the world point of a pixel covers that pixel (y up).
    makeSprite("s", rendertest::solidTexture(1, 1, kGreen), w, Color::white(), 8);
    frames(1);
    // One texel at 8 px a unit is 1/8 unit, or 2 screen px, so even a small error in the
    // conversion would miss this pixel.
    EXPECT_EQ(screenPixel(72, 100), kGreen);
    EXPECT_NE(screenPixel(72, 20), kGreen);
}

TEST_F(RenderTest, SpritesSharingMaterialAndTextureDrawInOneCall) {
    makeCamera(4);
    auto a = rendertest::solidTexture(2, 2, kRed), b = rendertest::solidTexture(2, 2, kBlue);
    for (int i = 0; i < 50; ++i) makeSprite("a", a, {float(i % 5) - 2, float(i / 5) * 0.5f - 2, float(i)});
    frames(1);
    EXPECT_EQ(renderer().stats().drawCalls, 1);
    // The first sprite opens the draw call and the other 49 join it.
    EXPECT_EQ(renderer().stats().batchedDraws, 49);
    // Another texture interleaved in depth splits the run.
    makeSprite("b", b, {0, 0, 24.5f});
    frames(1);
    // Depth 24.5 falls between sprites 24 and 25: 25 sprites, then b, then the remaining 25.
    // Batching must not reorder draws to save a call.
    EXPECT_EQ(renderer().stats().drawCalls, 3);
    // Its own material splits it too, even with the same texture.
    makeSprite("c", a, {0, 0, 10.5f})->material();
    frames(1);
    // Depth 10.5 cuts the nearer run again: sprites 49 to 25, b, 24 to 11, c, 10 to 0.
    EXPECT_EQ(renderer().stats().drawCalls, 5);
}

TEST_F(RenderTest, DisabledInactiveAndCulledDrawersAreSkipped) {
    Camera* cam = makeCamera(4);
    auto* s1 = makeSprite("off", rendertest::solidTexture(2, 2, kRed), {-2, 0, 0});
    s1->setEnabled(false);
    auto* s2 = makeSprite("inactive", rendertest::solidTexture(2, 2, kRed), {0, 0, 0});
    s2->gameObject()->SetActive(false);
    auto* s3 = makeSprite("culled", rendertest::solidTexture(2, 2, kRed), {2, 0, 0});
    s3->gameObject()->setLayer(5);
    // Clears bit 5 alone, so the camera still sees the other layers and the remaining sprites are
    // skipped for their own reasons.
    cam->cullingMask = ~(1u << 5);
    auto* s4 = makeSprite("no sprite", rendertest::solidTexture(2, 2, kRed), {0, 2, 0});
    s4->sprite.reset();
    frames(1);
    EXPECT_EQ(renderer().stats().drawCalls, 0);
}

TEST_F(RenderTest, MeshRendererInstanceMaterialLeavesTheSharedOneAlone) {
    makeCamera(4);
    auto mesh = std::make_shared<Mesh>();
    mesh->AddQuad({-1, -1, 0}, {1, 1, 0}, {255, 255, 255, 255});
    mesh->indices.insert(mesh->indices.end(), {0, 1, 99});  // a bad triangle is dropped
    auto shared = std::make_shared<Material>(Shader::Find("Unlit/Texture"));
    shared->setColor({0, 0, 1, 1});
    auto make = [&](float x) {
        GameObject* go = engine().createObject("m");
        go->transform()->setPosition({x, 0, 0});
        auto* mr = go->AddComponent<MeshRenderer>();
        mr->mesh = mesh;
        mr->setSharedMaterial(shared);
        return mr;
    };
    make(-1.5f);
    MeshRenderer* own = make(1.5f);
    // The first material() call separates this renderer from the shared material; setting the
    // colour through shared would turn both quads red.
    own->material()->setColor({1, 0, 0, 1});
    frames(1);
    // x = -1.5 is 24 px left of the centre, and x = 1.5 as far to the right.
    EXPECT_EQ(screenPixel(24, 64), kBlue);
    EXPECT_EQ(screenPixel(72, 64), kRed);
    EXPECT_EQ(shared->color(), (Color{0, 0, 1, 1}));
}

TEST_F(RenderTest, SceneDataSetsCameraSpriteAndEmitterFields) {
    const auto objects = engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [
        {"name": "cam", "tag": "MainCamera", "position": [1, 2, -10],
         "components": [{"type": "Engine.Camera", "fields": {"orthographicSize": 7.5, "depth": 2, "backgroundColor": "#102030"}}]},
        {"name": "s", "components": [{"type": "Engine.SpriteRenderer", "fields": {"color": "#ff000080", "flipX": true}}]},
        {"name": "bad", "components": [{"type": "Engine.SpriteRenderer", "fields": {"color": "#zz0000"}}]},
        {"name": "p", "components": [{"type": "Engine.ParticleEmitter",
                                      "fields": {"rate": 50, "seed": 9, "startColor": "#00ff00", "endColor": "#0000ff00"}}]}
    ]})"));
    ASSERT_EQ(objects.size(), 4u);
    Camera* cam = Camera::main();
    ASSERT_TRUE(cam);
    EXPECT_EQ(cam->orthographicSize, 7.5f);
    EXPECT_EQ(cam->depth, 2.0f);
    // Six hex digits leave alpha at 255; eight carry it last, so the sprite's 80 becomes 128.
    EXPECT_EQ(cam->backgroundColor.toColor32(), (Color32{0x10, 0x20, 0x30, 255}));
    auto* s = objects[1]->GetComponent<SpriteRenderer>();
    EXPECT_EQ(s->color.toColor32(), (Color32{255, 0, 0, 128}));
    EXPECT_TRUE(s->flipX);
    // A colour that cannot be parsed leaves the field at its default, and the object and component
    // are still created.
    EXPECT_EQ(objects[2]->GetComponent<SpriteRenderer>()->color, Color::white());
    auto* p = objects[3]->GetComponent<ParticleEmitter>();
    EXPECT_EQ(p->rate, 50.0f);
    EXPECT_EQ(p->seed, 9u);
    EXPECT_EQ(p->startColor.toColor32(), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(p->endColor.toColor32(), (Color32{0, 0, 255, 0}));
}

namespace {
// Writes nothing: whatever the screen held before shows.
class IdleEffect : public CameraEffect {
public:
    bool covers = false;
    void OnRenderImage(const RenderTexturePtr&, const RenderTexturePtr&) override {}
    // The renderer's cue whether it may leave out the black clear before this effect writes to the
    // screen. A true answer is a promise, as pixels left unwritten then show older contents.
    bool coversDestination() const override { return covers; }
};
}  // namespace

TEST_F(RenderTest, ScreenStartsBlackUnlessTheFirstCameraPaintsAllOfIt) {
    Camera* cam = makeCamera(4, {0, 0, -10}, {1, 0, 0, 1});
    frames(1);
    EXPECT_EQ(screenPixel(2, 2), kRed) << "a solid clear paints the screen";
    // The camera no longer paints the background itself, so without a clear by the renderer the
    // red of the last frame would stay.
    cam->clearFlags = CameraClearFlags::Nothing;
    frames(1);
    EXPECT_EQ(screenPixel(2, 2), (Color32{0, 0, 0, 255})) << "last frame's red is cleared away";
    cam->clearFlags = CameraClearFlags::SolidColor;
    auto* effect = cam->gameObject()->AddComponent<IdleEffect>();
    // The camera's red clear now goes into the effect's source image, and the effect copies none
    // of it to the screen.
    frames(2);
    EXPECT_EQ(screenPixel(2, 2), (Color32{0, 0, 0, 255})) << "an effect that may leave pixels: cleared first";
    effect->covers = true;
    // Paints the screen white directly, with a null target, so that a clear in the next frame
    // would show as black.
    renderer().Clear(nullptr, Color::white());
    frames(1);
    EXPECT_EQ(screenPixel(2, 2), (Color32{255, 255, 255, 255})) << "one that says it paints all: not cleared";
}
