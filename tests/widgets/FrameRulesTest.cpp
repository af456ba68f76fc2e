// The per-frame rules of the swinging, shaking, restarting, colour-pulsing
// and following effects: per-second amounts scale with the frame time, a
// time scale of 0 holds them, and the cycle ends land on the frames the
// rules give (steps are exact binary fractions, so no float drift decides).
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIImage.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/AnimLoopPlay.h"
#include "ui/CamShakeEffect.h"
#include "ui/ColorChangerEffect.h"
#include "ui/FollowTransform.h"
#include "ui/TopBubbleEffect.h"

using namespace engine;

namespace {

class FrameRulesTest : public widgettest::WidgetTest {
protected:
    void at(double step, float timeScale = 1) {
        startEngine({.step = step});
        screen(720, 1280);
        canvas_ = makeCanvas();
        engine().setTimeScale(timeScale);
    }
};

float angleZ(GameObject* go) {
    float z = go->transform()->localEulerAngles().z;
    return z > 180 ? z - 360 : z;
}

// curveRotate(t) = t, so the angle is 10 x t: 10 degrees per second of game time.
TEST_F(FrameRulesTest, TopBubbleEffectSwingsOnGameTimeAndWrapsAfterThreeSeconds) {
    struct Case {
        double step;
        float timeScale;
    };
    for (Case c : {Case{0.125, 1}, Case{0.25, 1}, Case{0.25, 0}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " time scale " << c.timeScale);
        at(c.step, c.timeScale);
        GameObject* go = GameObject::Create("Bubble");
        auto* bubble = go->AddComponent<TopBubbleEffect>();
        bubble->curveRotate = AnimationCurve::Linear(0, 0, 3, 3);
        frames(1);
        EXPECT_TRUE(bubble->isPlay);
        const float dt = float(c.step) * c.timeScale;
        // The running time is the angle / 10 until it passes 3 s: that frame
        // still shows the curve's end (30), and the time starts again at 0.
        float t = angleZ(go) / 10;
        int wraps = 0;
        for (int i = 0; i < 40; ++i) {
            frames(1);
            t += dt;
            EXPECT_NEAR(angleZ(go), std::min(t, 3.0f) * 10, 1e-3) << "frame " << i + 2;
            if (t > 3) {
                t = 0;
                ++wraps;
            }
        }
        if (c.timeScale > 0) EXPECT_GE(wraps, 1);
        else EXPECT_EQ(wraps, 0);
    }
}

// curveX(t) = 10 t, curveY(t) = -4 t; the shake lasts while t <= 0.5 s.
TEST_F(FrameRulesTest, CamShakeEffectOffsetsTheWorldPositionForHalfASecond) {
    for (bool onCanvas : {false, true}) {
        SCOPED_TRACE(onCanvas ? "a UI object under a scaled canvas" : "a plain object");
        at(0.125);
        if (onCanvas) canvas_->transform()->setLocalScale({1.5f, 1.5f, 1});
        GameObject* go = onCanvas ? child(canvas_->gameObject(), "Cam", {10, 10}, {40, 60}) : GameObject::Create("Cam");
        if (!onCanvas) go->transform()->setPosition({10, 20, 5});
        frames(1);
        const Vector3 rest = go->transform()->position();
        auto* shake = go->AddComponent<CamShakeEffect>();
        shake->curveX = AnimationCurve::Linear(0, 0, 1, 10);
        shake->curveY = AnimationCurve::Linear(0, 0, 1, -4);
        shake->bSet = true;
        auto offset = [&] { return go->transform()->position() - rest; };
        frames(1);  // t = 0.125
        EXPECT_FALSE(shake->bSet);
        EXPECT_TRUE(shake->isPlay);
        EXPECT_NEAR(offset().x, 1.25f, 1e-3);
        EXPECT_NEAR(offset().y, -0.5f, 1e-3);
        EXPECT_NEAR(offset().z, 0, 1e-4);
        frames(3);  // t = 0.5: not yet past the end
        EXPECT_TRUE(shake->isPlay);
        EXPECT_NEAR(offset().x, 5, 1e-3);
        frames(1);  // t = 0.625: the last offset is written, then the shake ends
        EXPECT_FALSE(shake->isPlay);
        EXPECT_NEAR(offset().x, 6.25f, 1e-3);
        EXPECT_NEAR(offset().y, -2.5f, 1e-3);
        frames(3);
        EXPECT_NEAR(offset().x, 6.25f, 1e-3);  // the last offset stays
        // Play() starts again from where the object is now.
        shake->Play();
        frames(1);
        EXPECT_NEAR(offset().x, 7.5f, 1e-3);
    }
}

TEST_F(FrameRulesTest, CamShakeEffectHoldsAtTimeScaleZero) {
    at(0.125, 0);
    GameObject* go = GameObject::Create("Cam");
    auto* shake = go->AddComponent<CamShakeEffect>();
    shake->curveX = AnimationCurve::Linear(0, 0, 1, 10);
    shake->Play();
    frames(10);
    EXPECT_TRUE(shake->isPlay);
    EXPECT_NEAR(go->transform()->position().x, 0, 1e-4);
}

// A ten-second clip turning the object: its state time shows each restart.
AnimatorController turningController() {
    auto c = AnimatorController::fromJson(R"({"defaultState": "Turn", "states": [{"name": "Turn", "clip":
        {"name": "Turn", "length": 10, "loop": false, "curves": [{"path": "", "type": "Engine.Transform",
         "property": "localEulerAngles.z", "keys": [[0, 0], [10, 100]]}]}}]})");
    EXPECT_TRUE(c);
    return c ? *c : AnimatorController{};
}

// Frames at which the animator's state restarted (its state time went back).
std::vector<int> restarts(Animator* a, int frameCount, const std::function<void(int)>& step) {
    std::vector<int> out;
    float last = a->GetCurrentAnimatorStateInfo().normalizedTime;
    for (int f = 1; f <= frameCount; ++f) {
        step(f);
        const float now = a->GetCurrentAnimatorStateInfo().normalizedTime;
        if (now < last) out.push_back(f);
        last = now;
    }
    return out;
}

TEST_F(FrameRulesTest, AnimLoopPlayRestartsItsAnimatorsOnceTheTimePassesTheLoopTime) {
    // After a restart the time counts from 0 and is tested before each frame's
    // step: the next restart comes in the first frame where k x step > loopTime.
    struct Case {
        double step;
        float timeScale;
        std::vector<int> expected;
    };
    for (const Case& c : {Case{0.25, 1, {1, 6, 11, 16}}, Case{0.375, 1, {1, 4, 7, 10, 13, 16}}, Case{0.25, 0, {1}}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " time scale " << c.timeScale);
        at(c.step, c.timeScale);
        GameObject* root = GameObject::Create("Bells");
        GameObject* bell = GameObject::Create("Bell");
        bell->transform()->SetParent(root->transform(), false);
        GameObject* hidden = GameObject::Create("Hidden");
        hidden->transform()->SetParent(root->transform(), false);
        auto* a = bell->AddComponent<Animator>();
        a->setController(turningController());
        hidden->AddComponent<Animator>()->setController(turningController());
        hidden->SetActive(false);
        auto* loop = root->AddComponent<AnimLoopPlay>();
        loop->loopTime = 1;
        loop->bPlay = true;  // a request from scene data: played in the first frame
        frames(1);
        EXPECT_EQ(loop->animList.size(), 1u);  // the inactive child's animator is not collected
        EXPECT_FALSE(loop->bPlay);
        // Frame 1 played the request; the rest restart on their own.
        std::vector<int> got = {1};
        for (int f : restarts(a, 15, [&](int) { frames(1); })) got.push_back(f + 1);
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(FrameRulesTest, AnimLoopPlayPlayRestartsNowAndResetsTheWait) {
    at(0.25);
    GameObject* go = GameObject::Create("Bell");
    auto* a = go->AddComponent<Animator>();
    a->setController(turningController());
    auto* loop = go->AddComponent<AnimLoopPlay>();
    loop->loopTime = 1000;  // the random first phase stays far from the loop time
    frames(8);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 8 * 0.25f / 10, 1e-4);
    auto got = restarts(a, 3, [&](int f) {
        if (f == 2) loop->Play();
        frames(1);
    });
    EXPECT_EQ(got, (std::vector<int>{2}));  // Play before the frame: the state time is back at one step
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 2 * 0.25f / 10, 1e-4);
}

// The colour moves towards its goal by the frame time (a per-second rate)
// and the goal flips once more than 2 s have passed.
TEST_F(FrameRulesTest, ColorChangerEffectPulsesTextAndImageOnGameTime) {
    struct Case {
        double step;
        int flipFrame;  // the first frame with more than 2 s counted
    };
    for (Case c : {Case{0.125, 17}, Case{0.25, 9}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.step);
        at(c.step);
        auto* image = child(canvas_->gameObject(), "Image", {10, 10})->AddComponent<UIImage>();
        auto* text = child(canvas_->gameObject(), "Text", {10, 10})->AddComponent<Text>();
        image->setColor({0, 0, 0, 1});
        text->setColor({1, 1, 1, 1});
        GameObject* go = GameObject::Create("Pulse");
        auto* pulse = go->AddComponent<ColorChangerEffect>();
        pulse->targetImage = Handle<UIImage>(image);
        pulse->targetText = Handle<Text>(text);
        pulse->targetImageColor = {1, 1, 1, 1};
        pulse->targetTextColor = {1, 0, 0, 1};
        const float dt = float(c.step);
        float towards = 0;  // the image's red, rising by dt of what is left each frame
        for (int f = 1; f <= c.flipFrame; ++f) {
            frames(1);
            towards += (1 - towards) * dt;
            ASSERT_NEAR(image->color().r, towards, 1e-4) << "frame " << f;
        }
        EXPECT_NEAR(text->color().g, 1 - towards, 1e-4);
        frames(1);  // the goal is the remembered colour now
        EXPECT_NEAR(image->color().r, towards * (1 - dt), 1e-4);
        EXPECT_NEAR(text->color().g, (1 - towards) + towards * dt, 1e-4);
    }
}

TEST_F(FrameRulesTest, ColorChangerEffectHoldsAtTimeScaleZeroAndSkipsAbsentTargets) {
    at(0.25, 0);
    auto* image = child(canvas_->gameObject(), "Image", {10, 10})->AddComponent<UIImage>();
    image->setColor({0, 0, 0, 1});
    auto* pulse = GameObject::Create("Pulse")->AddComponent<ColorChangerEffect>();
    pulse->targetImage = Handle<UIImage>(image);
    GameObject::Create("Empty")->AddComponent<ColorChangerEffect>();
    frames(20);
    EXPECT_NEAR(image->color().r, 0, 1e-6);
}

// A mover that moves in Update; the follower copies its world position after
// every Update of the frame.
class Mover : public Behaviour {
public:
    void Update() override { transform()->setPosition(transform()->position() + Vector3{3, 1, 0}); }
    static void bindMembers(ClassBinder<Mover>&) {}
};

}  // namespace

NH_REGISTER_CLASS(Mover, "Test.FollowMover", Behaviour);

namespace {

TEST_F(FrameRulesTest, FollowTransformTakesTheTargetsWorldPositionAfterTheFrameUpdates) {
    for (bool onCanvas : {false, true}) {
        SCOPED_TRACE(onCanvas ? "a UI follower under a scaled canvas" : "plain objects");
        at(0.1);
        canvas_->transform()->setLocalScale({1.5f, 1.5f, 1});
        GameObject* target = GameObject::Create("Target");
        target->transform()->setPosition({100, 50, 2});
        target->AddComponent<Mover>();
        GameObject* follower =
            onCanvas ? child(canvas_->gameObject(), "Follower", {20, 20}, {-200, 0}) : GameObject::Create("Follower");
        auto* follow = follower->AddComponent<FollowTransform>();
        // The target is private: scene data sets it.
        ASSERT_TRUE(
            ClassDB::find("FollowTransform")->findField("target")->set(follow, Variant(static_cast<Object*>(target))));
        for (int f = 1; f <= 3; ++f) {
            frames(1);
            const Vector3 p = follower->transform()->position();
            EXPECT_NEAR(p.x, 100 + 3 * f, 1e-3) << "frame " << f;
            EXPECT_NEAR(p.y, 50 + f, 1e-3);
            EXPECT_NEAR(p.z, 2, 1e-3);
        }
    }
}

TEST_F(FrameRulesTest, FollowTransformWithoutATargetStaysPut) {
    GameObject* follower = GameObject::Create("Follower");
    follower->transform()->setPosition({7, 8, 9});
    follower->AddComponent<FollowTransform>();
    frames(3);
    EXPECT_NEAR(follower->transform()->position().x, 7, 1e-6);
}

}  // namespace
