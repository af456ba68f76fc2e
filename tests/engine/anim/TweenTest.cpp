/*
 * Runs tweens on a real engine with a fixed frame step and checks the scale they have written
 * after each frame. A tween is started through Tween::ScaleTo, configured by chained calls on the
 * returned handle, and advanced by running frames; the handle then tells whether it is active or
 * complete. The tests cover the choice of clock, overlapping tweens, easing formulas, early ends
 * and tweens started from inside an Update. The expected values depend on the number of frames
 * run, so an added or removed frame shifts what follows it.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/anim/Tween.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class TweenTest : public testsupport::EngineTest {
protected:
    // Durations below are multiples of this step, so they end on a frame: 0.12 s takes 4 frames
    // and 0.06 s takes 2.
    void SetUp() override { startEngine({.step = 0.03}); }
    Transform* object(const char* name = "Button") { return engine().createObject(name)->transform(); }
};

TEST_F(TweenTest, ScaleReachesItsTargetOnUnscaledTimeAtTimeScaleZero) {
    Time::setTimeScale(0);
    Transform* t = object();
    TweenHandle h = Tween::ScaleTo(t, {1.1f, 1.1f, 1.1f}, 0.12f);
    EXPECT_TRUE(h.IsActive());
    // The scale grows by 0.1 in 4 frames: 0.025 a frame.
    const float expected[] = {1.025f, 1.05f, 1.075f, 1.1f};
    for (float e : expected) {
        frames(1);
        EXPECT_NEAR(t->localScale().x, e, 1e-5f);
        EXPECT_NEAR(t->localScale().z, e, 1e-5f);
    }
    EXPECT_TRUE(h.IsComplete());
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(Tween::ActiveCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f) << "game time stood still meanwhile";

    // On game time the same tween does not move while the time scale is 0.
    t->setLocalScale({1, 1, 1});
    // The scale is reset first because a tween starts from the value the transform has at that
    // point, here 1.
    TweenHandle game = Tween::ScaleTo(t, {2, 2, 2}, 0.12f).SetUnscaledTime(false);
    frames(5);
    EXPECT_EQ(t->localScale().x, 1.0f);
    EXPECT_TRUE(game.IsActive());
    Time::setTimeScale(1);
    // The 5 frozen frames added nothing to the tween's clock, so it still needs its full 4 frames.
    frames(4);
    EXPECT_NEAR(t->localScale().x, 2.0f, 1e-5f);
}

TEST_F(TweenTest, ANewTweenDoesNotStopAnEarlierOneAndTheyAdvanceInCreationOrder) {
    Transform* t = object();
    std::vector<std::string> done;
    TweenHandle down = Tween::ScaleTo(t, {1.1f, 1.1f, 1.1f}, 0.12f).OnComplete([&] { done.push_back("down"); });
    frames(1);  // 1.025
    // The start value is read before "down" writes again. Read after that write it would be 1.05,
    // and the half-way value would be 1.025 instead of 1.0125.
    TweenHandle up = Tween::ScaleTo(t, {1, 1, 1}, 0.06f).OnComplete([&] { done.push_back("up"); });
    EXPECT_TRUE(down.IsActive());
    frames(1);
    // Both wrote: first "down" (1.05), then "up" from 1.025 half-way back (1.0125), which shows.
    EXPECT_NEAR(t->localScale().x, 1.0125f, 1e-5f);
    EXPECT_TRUE(down.IsActive());
    frames(1);  // "up" ends at 1
    EXPECT_NEAR(t->localScale().x, 1.0f, 1e-5f);
    frames(1);  // "down" goes on alone and ends at its target
    EXPECT_NEAR(t->localScale().x, 1.1f, 1e-5f);
    EXPECT_EQ(done, (std::vector<std::string>{"up", "down"}));

    // Finishing in the same frame: callbacks in creation order.
    done.clear();
    Tween::ScaleTo(object("A"), {2, 2, 2}, 0.03f).OnComplete([&] { done.push_back("A"); });
    Tween::ScaleTo(object("B"), {2, 2, 2}, 0.03f).OnComplete([&] { done.push_back("B"); });
    // A zero duration does not jump the queue: C still completes after A and B, in the next frame.
    Tween::ScaleTo(object("C"), {2, 2, 2}, 0).OnComplete([&] { done.push_back("C"); });
    frames(1);
    EXPECT_EQ(done, (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(TweenTest, EasingsMatchTheirFormulas) {
    // Values worked out by hand from the usual definitions at t = 0.25 and 0.5.
    struct Row {
        Ease ease;
        float at25, at50;
    };
    // Scales the t² term of the back easing, (s + 1)t³ - s·t². At 0.25 this is about 0.042 - 0.106
    // = -0.064, so values below 0 are expected there.
    const float s = 1.70158f;
    // The bounce rows use the segment that t falls in: OutBounce is at its first parabola at 0.25
    // and at its second at 0.5. InBounce is 1 - OutBounce(1 - t), so its value at 0.25 comes from
    // OutBounce at 0.75, the third segment.
    for (const Row& r :
         {Row{Ease::Linear, 0.25f, 0.5f}, Row{Ease::InQuad, 0.0625f, 0.25f}, Row{Ease::OutQuad, 0.4375f, 0.75f},
          Row{Ease::InOutQuad, 0.125f, 0.5f}, Row{Ease::InCubic, 0.015625f, 0.125f},
          Row{Ease::OutCubic, 0.578125f, 0.875f}, Row{Ease::InOutCubic, 0.0625f, 0.5f},
          Row{Ease::InSine, 1 - std::cos(float(M_PI) / 8), 1 - std::sqrt(0.5f)},
          Row{Ease::OutSine, std::sin(float(M_PI) / 8), std::sqrt(0.5f)},
          Row{Ease::InOutSine, (1 - std::sqrt(0.5f)) / 2, 0.5f}, Row{Ease::InQuart, 0.00390625f, 0.0625f},
          Row{Ease::OutQuint, 1 - 0.2373046875f, 0.96875f}, Row{Ease::InExpo, std::pow(2.0f, -7.5f), 1.0f / 32},
          Row{Ease::OutExpo, 1 - std::pow(2.0f, -2.5f), 1 - 1.0f / 32},
          Row{Ease::InCirc, 1 - std::sqrt(0.9375f), 1 - std::sqrt(0.75f)},
          Row{Ease::InBack, (s + 1) / 64 - s / 16, (s + 1) / 8 - s / 4},
          Row{Ease::OutBounce, 7.5625f * 0.0625f, 7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.0f) + 0.75f},
          Row{Ease::InBounce, 1 - (7.5625f * std::pow(0.75f - 2.25f / 2.75f, 2.0f) + 0.9375f),
              1 - (7.5625f * std::pow(0.5f - 1.5f / 2.75f, 2.0f) + 0.75f)}}) {
        SCOPED_TRACE(EaseName(r.ease));
        EXPECT_NEAR(EaseValue(r.ease, 0.25f), r.at25, 1e-5f);
        EXPECT_NEAR(EaseValue(r.ease, 0.5f), r.at50, 1e-5f);
    }
    // The loop casts integers to Ease, so it needs enumerators without gaps and covers only those
    // up to InOutBounce. The ends are compared exactly: a tween must land on its target without
    // rounding error.
    for (int e = 0; e <= int(Ease::InOutBounce); ++e) {
        SCOPED_TRACE(EaseName(Ease(e)));
        EXPECT_EQ(EaseValue(Ease(e), 0), 0.0f);
        EXPECT_EQ(EaseValue(Ease(e), 1), 1.0f);
        EXPECT_EQ(EaseValue(Ease(e), 7), 1.0f) << "clamped";
        EXPECT_EQ(EaseByName(EaseName(Ease(e))), Ease(e));
    }
    EXPECT_EQ(EaseByName("Wobbly"), std::nullopt);

    // An eased tween follows its curve.
    Transform* t = object();
    // Half-way through, InQuad gives 0.5² = 0.25, so x is 1 + (3 - 1)·0.25 = 1.5.
    Tween::ScaleTo(t, {3, 1, 1}, 0.06f).SetEase(Ease::InQuad);
    frames(1);
    EXPECT_NEAR(t->localScale().x, 1 + 2 * 0.25f, 1e-5f);
}

TEST_F(TweenTest, KilledOrOrphanedTweensStop) {
    Transform* t = object();
    TweenHandle h = Tween::ScaleTo(t, {2, 2, 2}, 0.3f);
    frames(1);
    // With true the tween jumps to its target and counts as complete, although only one of its 10
    // frames has run.
    h.Kill(true);
    EXPECT_EQ(t->localScale(), (Vector3{2, 2, 2}));
    EXPECT_TRUE(h.IsComplete());
    frames(1);
    EXPECT_EQ(Tween::ActiveCount(), 0);

    // Losing the target ends a tween without completing it, so callers can tell the two apart. The
    // pointer t must not be used after the destroy.
    TweenHandle orphan = Tween::ScaleTo(t, {5, 5, 5}, 0.3f);
    engine().destroyImmediate(t->gameObject());
    frames(1);
    EXPECT_FALSE(orphan.IsActive());
    EXPECT_FALSE(orphan.IsComplete());
    EXPECT_FALSE(Tween::ScaleTo(nullptr, {}, 1).IsActive());
    TweenHandle none;
    none.SetEase(Ease::OutBack).Kill();  // a default handle ignores calls
    EXPECT_FALSE(none.IsActive());
}

// A tween started inside an Update counts its time from that frame on.
class Presser : public Behaviour {
public:
    TweenHandle tween;
    void Update() override {
        // A default handle tests false, so the first Update starts the tween; storing the handle
        // keeps the following ones from starting another.
        if (!tween) tween = Tween::ScaleTo(transform(), {1.1f, 1.1f, 1.1f}, 0.12f);
    }
};

TEST_F(TweenTest, StartedInAFrameItCountsFromThatFrame) {
    auto* p = object()->gameObject()->AddComponent<Presser>();
    frames(1);  // the press
    EXPECT_EQ(p->transform()->localScale().x, 1.0f);
    // The press frame counts as time 0, so these 3 frames make 0.09 s of 0.12 s and the tween is
    // still running.
    frames(3);
    EXPECT_TRUE(p->tween.IsActive());
    frames(1);  // 0.12 s after the press frame
    EXPECT_NEAR(p->transform()->localScale().x, 1.1f, 1e-5f);
    EXPECT_TRUE(p->tween.IsComplete());
}

}  // namespace
