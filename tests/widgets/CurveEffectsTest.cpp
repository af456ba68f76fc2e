// The effects that run on curves, tweens and the colour ramp.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIImage.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/ActiveScaleEffect.h"
#include "ui/BtnScaleEffect.h"
#include "ui/Gradient.h"
#include "ui/ScaleEffect.h"
#include "ui/ShakeEffect.h"

using namespace engine;

namespace {

class CurveEffectsTest : public widgettest::WidgetTest {
protected:
    // Restarts the engine with a fixed frame length, on which the expected numbers of each test
    // rest. The canvas comes last because it has to belong to the new engine and its screen size.
    void at(double step) {
        startEngine({.step = step});
        screen(720, 1280);
        canvas_ = makeCanvas();
    }
};

// Frames last 0.03 s and the press arrives in frame 2. The long press repeats every 0.12 s, which
// is four frames: frames 6 and 10. The next would be frame 14, but the release in frame 12
// prevents it.
TEST_F(CurveEffectsTest, BtnScaleEffectLongPressThroughTheInputFeed) {
    at(0.03);
    GameObject* go = child(canvas_->gameObject(), "Button", {200, 100});
    // The image gives the pointer something to hit.
    go->AddComponent<UIImage>();
    auto* btn = go->AddComponent<BtnScaleEffect>();
    std::vector<int64_t> fired;
    btn->m_OnLongpress.AddListener([&] { fired.push_back(Time::frameCount()); });
    // Press at frame 2, release at frame 12 (0.3 s later).
    feed("2 touch 0 began 360 640\n12 touch 0 ended 360 640\n");
    frames(2);
    EXPECT_TRUE(btn->isPointDown);
    // Frame 6 is the first at which the tween has had its full time.
    frames(4);  // the tween takes 0.12 s
    EXPECT_NEAR(go->transform()->localScale().x, 1.1f, 1e-4);
    frames(6);
    EXPECT_EQ(fired, (std::vector<int64_t>{6, 10}));  // 0.12 s and 0.24 s after the press
    EXPECT_FALSE(btn->isPointDown);
    // Five frames are 0.15 s, enough for the tween back to the normal size.
    frames(5);
    EXPECT_NEAR(go->transform()->localScale().x, 1.0f, 1e-4);
}

TEST_F(CurveEffectsTest, BtnScaleEffectScalesAtTimeScaleZero) {
    at(0.03);
    GameObject* go = child(canvas_->gameObject(), "Button", {200, 100});
    go->AddComponent<UIImage>();
    go->AddComponent<BtnScaleEffect>();
    // Scaled time stands still from here on, so the tween can reach 1.1 only if it runs on
    // unscaled time.
    engine().setTimeScale(0);
    feed("2 mouse down 0 360 640\n");
    frames(6);
    EXPECT_NEAR(go->transform()->localScale().x, 1.1f, 1e-4);
}

// Both curves are linear over one second and frames last 0.1 s. After two frames t is 0.2, which
// gives 1 + 0.2 = 1.2 for the first and 2 x 0.2 = 0.4 for the second.
TEST_F(CurveEffectsTest, ScaleEffectKeepsItsLastValueActiveScaleEffectSnapsBack) {
    at(0.1);
    GameObject* a = GameObject::Create("Pulse");
    auto* pulse = a->AddComponent<ScaleEffect>();
    pulse->cureScale = AnimationCurve::Linear(0, 1, 1, 2);
    pulse->endTime = 0.25f;
    pulse->loop = false;
    GameObject* b = GameObject::Create("Pop");
    auto* pop = b->AddComponent<ActiveScaleEffect>();
    pop->cureScale = AnimationCurve::Linear(0, 0, 1, 2);
    pop->endTime = 0.25f;
    frames(2);
    EXPECT_NEAR(a->transform()->localScale().x, 1.2f, 1e-4);
    EXPECT_NEAR(b->transform()->localScale().x, 0.4f, 1e-4);
    frames(3);
    // The curve is sampled before the end is checked, so the value kept is the one at 0.3, past
    // endTime.
    EXPECT_NEAR(a->transform()->localScale().x, 1.3f, 1e-4);  // t 0.3 > 0.25: stops there
    EXPECT_EQ(b->transform()->localScale(), Vector3::one());
    pulse->loop = true;
    pulse->isPlay = true;
    frames(1);
    // Play goes on from the time reached; a restart at zero would give 1.1 here.
    EXPECT_GT(a->transform()->localScale().x, 1.3f);
}

TEST_F(CurveEffectsTest, ShakeEffectOffsetsFromItsRestPosition) {
    at(0.1);
    GameObject* go = GameObject::Create("Shaker");
    go->transform()->setLocalPosition({5, 5, 2});
    auto* shake = go->AddComponent<ShakeEffect>();
    shake->curveX = AnimationCurve::Linear(0, 0, 1, 10);
    shake->curveY = AnimationCurve::Constant(0, 1, -1);
    frames(1);
    EXPECT_EQ(go->transform()->localPosition(), (Vector3{5, 5, 2}));  // not played
    shake->Play();
    frames(2);
    // Two frames after Play t is 0.2, so x is 5 + 10 x 0.2 = 7 and y is 5 - 1 = 4. The offset is
    // added to the rest position each time; adding it to the current position would have given 8
    // and 3.
    EXPECT_NEAR(go->transform()->localPosition().x, 7, 1e-4);
    EXPECT_NEAR(go->transform()->localPosition().y, 4, 1e-4);
    EXPECT_EQ(go->transform()->localPosition().z, 2);
}

TEST_F(CurveEffectsTest, GradientCornerColours) {
    struct Row {
        ::Gradient::DirType dir;
        ::Gradient::Blend blend;
        float offset;
        Color32 left, right, bottom, top;
        Color32 base;
    };
    const Color32 black{0, 0, 0, 255}, white{255, 255, 255, 255}, grey{128, 128, 128, 255};
    for (const Row& r :
         {Row{::Gradient::DirType::Horizontal, ::Gradient::Blend::Multiply, 0, black, white, {}, {}, white},
          Row{::Gradient::DirType::Horizontal, ::Gradient::Blend::Multiply, 0.5f, black, grey, {}, {}, white},
          Row{::Gradient::DirType::Vertical, ::Gradient::Blend::Override, 0, {}, {}, black, white, {255, 0, 0, 255}},
          Row{::Gradient::DirType::Horizontal,
              ::Gradient::Blend::Add,
              0,
              {255, 0, 0, 255},
              white,
              {},
              {},
              {255, 0, 0, 255}}}) {
        GameObject* go = child(canvas_->gameObject(), "Quad", {100, 100});
        go->AddComponent<UIImage>()->setColor(r.base.toColor());
        auto* g = go->AddComponent<::Gradient>();
        g->setGradientType(r.dir);
        g->setBlendMode(r.blend);
        g->setOffset(r.offset);
        frames(1);
        const UIMesh& m = go->GetComponent<UIImage>()->mesh();
        ASSERT_EQ(m.vertices.size(), 4u);
        // Vertices 0..3: bottom-left, top-left, top-right, bottom-right.
        auto near = [](Color32 a, Color32 b) {
            return std::abs(a.r - b.r) <= 1 && std::abs(a.g - b.g) <= 1 && std::abs(a.b - b.b) <= 1;
        };
        if (r.dir == ::Gradient::DirType::Horizontal) {
            EXPECT_TRUE(near(m.vertices[0].color, r.left)) << int(m.vertices[0].color.r);
            EXPECT_TRUE(near(m.vertices[2].color, r.right)) << int(m.vertices[2].color.r);
        } else {
            EXPECT_TRUE(near(m.vertices[0].color, r.bottom)) << int(m.vertices[0].color.r);
            EXPECT_TRUE(near(m.vertices[1].color, r.top)) << int(m.vertices[1].color.r);
        }
        DestroyImmediate(go);
    }
}

TEST_F(CurveEffectsTest, GradientLeavesEmptyAndFlatMeshesSound) {
    ::Gradient g;
    // No vertices means no extent to measure, and the effect must not add any. This effect sits on
    // no game object, so ModifyMesh has to manage without one here.
    VertexHelper empty;
    g.ModifyMesh(empty);
    EXPECT_EQ(empty.currentVertCount(), 0);
    // One x for every vertex: all sample the ramp at 0 (black under Multiply).
    GameObject* go = child(canvas_->gameObject(), "Line", {0, 100});
    go->AddComponent<UIImage>();
    go->AddComponent<::Gradient>();
    // With a width of zero, a vertex's place along the ramp cannot be found by dividing by the
    // width.
    frames(1);
    for (const UIVertex& v : go->GetComponent<UIImage>()->mesh().vertices) EXPECT_EQ(v.color.r, 0);
}

}  // namespace
