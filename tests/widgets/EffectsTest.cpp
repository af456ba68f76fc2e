// The effects' per-frame rules, at fixed frame steps.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/CanvasGroupEffect.h"
#include "ui/ClickEffect.h"
#include "ui/DestCenterEffect.h"
#include "ui/FaceCartoon.h"
#include "ui/FlowActive.h"
#include "ui/JiSuEffect.h"
#include "ui/ParticleDestroy.h"
#include "ui/ResFlyAni.h"
#include "ui/SZUIRenderQueue.h"
#include "ui/SetPropertyUtilityExt.h"
#include "ui/UIMoveEffect.h"

using namespace engine;

namespace {

class EffectsTest : public widgettest::WidgetTest {
protected:
    // The rules under test count frames or seconds, so each test fixes its own frame length. The
    // screen and canvas are set up after the restart, as they belong to the new engine.
    void at(double step) {
        startEngine({.step = step});
        screen(720, 1280);
        canvas_ = makeCanvas();
    }
};

// At speed 90 and 60 frames a second one step is 1.5 units. Play starts from 0 and not from the
// placed position 50. After 7.5 the next step would reach 9, less than one step from the end, and
// the object goes to 10 at once.
TEST_F(EffectsTest, UIMoveEffectStepsThenSnapsToTheEnd) {
    at(1.0 / 60);
    GameObject* go = child(canvas_->gameObject(), "Mover", {10, 10}, {50, 50});
    auto* move = go->AddComponent<UIMoveEffect>();
    move->speed = 90;
    move->endPos = {10, 0};
    frames(1);
    EXPECT_EQ(rectTransformOf(go)->anchoredPosition(), (Vector2{50, 50}));  // not played yet
    move->Play();
    std::vector<float> xs;
    for (int i = 0; i < 7; ++i) {
        frames(1);
        xs.push_back(rectTransformOf(go)->anchoredPosition().x);
    }
    const std::vector<float> expected{1.5f, 3, 4.5f, 6, 7.5f, 10, 10};
    // The last two values are equal: once at the end the object stays there.
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(xs[i], expected[i], 1e-4) << "frame " << i + 1;
    EXPECT_FALSE(move->playing());
}

// No Play call is needed when bLoop is set. Each end is reached exactly and shown for one frame
// only: 3 is followed by 2, and 0 by 1.
TEST_F(EffectsTest, UIMoveEffectLoopsBetweenTheEnds) {
    at(0.1);
    GameObject* go = child(canvas_->gameObject(), "Mover", {10, 10});
    auto* move = go->AddComponent<UIMoveEffect>();
    move->speed = 10;  // one unit a frame
    move->endPos = {3, 0};
    move->bLoop = true;
    std::vector<float> xs;
    for (int i = 0; i < 8; ++i) {
        frames(1);
        // Rounded to two decimals, since the list is compared for exact equality and sums of 0.1 s
        // steps are not exact.
        xs.push_back(std::round(rectTransformOf(go)->anchoredPosition().x * 100) / 100);
    }
    EXPECT_EQ(xs, (std::vector<float>{1, 2, 3, 2, 1, 0, 1, 2}));
}

TEST_F(EffectsTest, CanvasGroupEffectRisesFadesAndHides) {
    at(1.0 / 30);
    GameObject* tip = child(canvas_->gameObject(), "Tip", {10, 10});
    // Kept inactive until the group is assigned, so that the effect finds it when it is first
    // activated.
    tip->SetActive(false);
    auto* group = tip->AddComponent<CanvasGroup>();
    auto* effect = tip->AddComponent<CanvasGroupEffect>();
    effect->group = Handle<CanvasGroup>(group);
    tip->SetActive(true);
    frames(30);
    // Each frame adds 0.5 plus the frame time, so 30 frames give 16 units. The alpha falls by a
    // third per second and stands at 2/3 after one second.
    EXPECT_NEAR(tip->transform()->localPosition().y, 30 * (0.5 + 1.0 / 30), 1e-3);
    EXPECT_NEAR(group->alpha, 2.0 / 3, 1e-3);
    // 91 frames in all are just over 3 s, the moment the alpha runs out. The tip is then hidden
    // and put back in place, ready for the next showing.
    frames(61);
    EXPECT_FALSE(tip->activeSelf());
    EXPECT_EQ(tip->transform()->localPosition(), (Vector3{0, 0, 0}));
    tip->SetActive(true);  // replays
    // No frame has run since the activation, so the alpha is restored by the activation itself.
    EXPECT_EQ(group->alpha, 1);
}

// Both coordinates are scaled by 720 / screen width. On 1080 by 1920 the factor is 2/3, so (540,
// 960) becomes (360, 640); on 1920 by 1080 it is 0.375, so 540 becomes 202.5.
TEST_F(EffectsTest, ClickEffectPlacesTheRippleInTheReferenceLayout) {
    struct Row {
        int w, h;
        std::string touch;
        Vector2 expected;
    };
    for (const Row& r : {Row{1080, 1920, "540 960", {360, 640}}, Row{720, 1280, "180 320", {180, 320}},
                         Row{1920, 1080, "960 540", {360, 202.5f}}}) {
        at(0.1);
        screen(r.w, r.h);
        GameObject* go = child(canvas_->gameObject(), "Ripple", {50, 50}, {}, {0, 0}, {0, 0});
        go->AddComponent<UIImage>()->setColor({1, 0, 0, 0.2f});
        auto* click = go->AddComponent<ClickEffect>();
        click->speed = 5;
        feed("2 touch 0 began " + r.touch + "\n3 touch 0 ended " + r.touch + "\n");
        frames(2);
        EXPECT_TRUE(click->isPlay);
        const Vector2 p = rectTransformOf(go)->anchoredPosition();
        EXPECT_NEAR(p.x, r.expected.x, 1e-3) << r.w << "x" << r.h;
        EXPECT_NEAR(p.y, r.expected.y, 1e-3) << r.w << "x" << r.h;
        // The press frame itself grows from 0.2 by speed x delta = 0.5 of the way.
        EXPECT_NEAR(go->transform()->localScale().x, 0.6f, 1e-4);
        // Half faded from full alpha: the 0.2 set on the image plays no part, as half of that
        // would be 0.1.
        EXPECT_NEAR(go->GetComponent<UIImage>()->color().a, 0.5f, 1e-4);
    }
}

// The interval equals one frame, so a sprite lasts one frame. Two loops give "012012", and the
// last sprite then stays on show until the object goes.
TEST_F(EffectsTest, FaceCartoonPlaysItsLoopsThenIsDestroyed) {
    at(0.1);
    GameObject* go = child(canvas_->gameObject(), "Face", {10, 10});
    auto* image = go->AddComponent<UIImage>();
    auto* face = go->AddComponent<FaceCartoon>();
    for (int i = 0; i < 3; ++i) face->sprites.push_back(widgettest::sprite(4, 4, std::to_string(i)));
    face->loopNum = 2;
    face->intervalTime = 0.1f;
    face->stopTime = 0.3f;
    // The handle tells whether the object still exists; face and image must not be touched after
    // it is destroyed.
    Handle<GameObject> alive(go);
    std::string shown;
    for (int i = 0; i < 8; ++i) {
        frames(1);
        shown += image->sprite() ? image->sprite()->name() : "-";
    }
    EXPECT_EQ(shown, "01201222");
    EXPECT_EQ(face->loopNum, 0);
    frames(2);  // closed in frame 8: destroyed 0.3 s later
    EXPECT_TRUE(alive);
    frames(1);
    EXPECT_FALSE(alive);
}

TEST_F(EffectsTest, PerFrameAndPerSecondAmounts) {
    at(0.05);
    // JiSuEffect turns by its speed every frame, whatever the frame time.
    GameObject* dial = GameObject::Create("Dial");
    GameObject* needle = GameObject::Create("Needle");
    needle->transform()->SetParent(dial->transform(), false);
    auto* spin = dial->AddComponent<JiSuEffect>();
    spin->tsZhizheng = Handle<Transform>(needle->transform());
    frames(6);
    // Six equal turns add up to -30 degrees, which is read back as 330. Scaling by the frame time
    // of 0.05 would give a far smaller turn.
    EXPECT_NEAR(needle->transform()->localEulerAngles().z, 330, 1e-3);

    // ParticleDestroy counts game seconds.
    GameObject* spark = GameObject::Create("Spark");
    spark->AddComponent<ParticleDestroy>()->life = 0.3f;
    GameObject* forever = GameObject::Create("Forever");
    forever->AddComponent<ParticleDestroy>()->life = 0;
    Handle<GameObject> s(spark), f(forever);
    // A life of 0.3 s is six frames of 0.05 s. The test looks after five and after seven, because
    // the rounding of summed frame times could move the end by a frame. A life of 0 means the
    // object is never removed.
    frames(5);
    EXPECT_TRUE(s);
    frames(2);
    EXPECT_FALSE(s);
    EXPECT_TRUE(f);
}

TEST_F(EffectsTest, ResFlyAniFliesFromWhereItIsUnlessTheIdIsSeven) {
    at(0.1);
    for (int id : {3, 7}) {
        GameObject* icon = GameObject::Create("Icon");
        icon->transform()->setPosition({5, 5, 0});
        auto* fly = icon->AddComponent<ResFlyAni>();
        fly->Show(id, {0, 0, 0}, {20, 0, 0});
        EXPECT_EQ(icon->transform()->position(), (id == 7 ? Vector3{0, 0, 0} : Vector3{5, 5, 0}));
        EXPECT_EQ(fly->direction(), (Vector3{1, 0, 0}));  // from _curPos, not from where it is
        Handle<GameObject> alive(icon);
        frames(1);
        // The icon moves 2 units in a frame of 0.1 s, along the stored direction.
        EXPECT_NEAR(icon->transform()->position().x, (id == 7 ? 0 : 5) + 2, 1e-4);
        frames(40);
        EXPECT_EQ(bool(alive), id != 7) << id;  // id 3 flies past at y 5 and never arrives
    }
    GameObject* deep = GameObject::Create("Deep");
    auto* fly = deep->AddComponent<ResFlyAni>();
    // The length is taken in all three dimensions before z is dropped: 3 / 5 = 0.6. Dropping z
    // first would give 1.
    fly->Show(7, {0, 0, 0}, {3, 0, 4});
    EXPECT_NEAR(fly->direction().x, 0.6f, 1e-5);
    EXPECT_EQ(fly->direction().z, 0);
}

// The list of targets is optional. Without one the renderer keeps the disabled state it has after
// the first frame, while an existing but empty list counts as all active and shows it.
TEST_F(EffectsTest, FlowActiveShowsTheRendererOnlyWhenAllTargetsAreActive) {
    at(0.1);
    GameObject* go = GameObject::Create("Flow");
    auto* renderer = go->AddComponent<SpriteRenderer>();
    auto* flow = go->AddComponent<FlowActive>();
    flow->render = Handle<SpriteRenderer>(renderer);
    frames(1);
    EXPECT_FALSE(renderer->enabled());  // no targets: nothing changes after Start
    flow->tragets.emplace();
    frames(1);
    EXPECT_TRUE(renderer->enabled());
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    flow->tragets->emplace_back(a);
    flow->tragets->emplace_back(b);
    b->SetActive(false);
    // The targets are looked at again every frame, so one frame is enough for a change to show in
    // either direction.
    frames(1);
    EXPECT_FALSE(renderer->enabled());
    b->SetActive(true);
    frames(1);
    EXPECT_TRUE(renderer->enabled());
}

// Frames last 0.1 s, so the wait of 2 s is 20 frames.
TEST_F(EffectsTest, DestCenterEffectHoldsAtTheLightEndOnly) {
    at(0.1);
    GameObject* go = GameObject::Create("Light");
    go->AddComponent<MeshRenderer>()->setSharedMaterial(std::make_shared<Material>(nullptr));
    auto* effect = go->AddComponent<DestCenterEffect>();
    effect->maxWaitTime = 2;
    effect->LerpSpeed = 10;  // k = 1: each move reaches its end in one frame
    frames(1);               // starts white: darkens at once (no hold before the first trip)
    // The effect's material is read in every round below, so the test stops here if there is none.
    ASSERT_TRUE(effect->mat);
    std::string trace;
    for (int i = 0; i < 30; ++i) {
        frames(1);
        trace += effect->mat->color().r > 0.9f ? 'L' : 'D';
    }
    // Light, held 2 s (20 frames), dark for one frame only, light again and held.
    EXPECT_EQ(trace.substr(0, 23), std::string(20, 'L') + "DLL");
}

// With runOnlyOnce the component switches itself off after it has applied the queue number.
TEST_F(EffectsTest, RenderQueueAndChangeDetectingSetters) {
    at(0.1);
    GameObject* go = GameObject::Create("Queue");
    auto* renderer = go->AddComponent<MeshRenderer>();
    renderer->setSharedMaterial(std::make_shared<Material>(nullptr));
    auto* queue = go->AddComponent<SZUIRenderQueue>();
    queue->renderQueue = 3100;
    queue->runOnlyOnce = true;
    frames(1);
    EXPECT_EQ(renderer->sharedMaterial()->renderQueue(), 3100);
    EXPECT_FALSE(queue->enabled());

    Color32 c{1, 2, 3, 4};
    // The setters report whether the value changed, so that a caller can skip needless work. A
    // difference in alpha alone counts as a change.
    EXPECT_FALSE(SetPropertyUtilityExt::SetColor(c, {1, 2, 3, 4}));
    EXPECT_TRUE(SetPropertyUtilityExt::SetColor(c, {1, 2, 3, 5}));
    EXPECT_EQ(c.a, 5);
    int v = 3;
    EXPECT_FALSE(SetPropertyUtilityExt::SetStruct(v, 3));
    EXPECT_TRUE(SetPropertyUtilityExt::SetStruct(v, 4));
    std::shared_ptr<int> p, q = std::make_shared<int>(1);
    // Two null pointers are equal, so nothing changes. After the next call p and q share one
    // object, and setting it again is no change either.
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(p, std::shared_ptr<int>()));
    EXPECT_TRUE(SetPropertyUtilityExt::SetClass(p, q));
    EXPECT_FALSE(SetPropertyUtilityExt::SetClass(p, q));
}

}  // namespace
