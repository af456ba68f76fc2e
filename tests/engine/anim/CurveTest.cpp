/*
 * Checks that animation curves and colour gradients evaluate to hand-computed values and survive a
 * trip through scene text. The curve tests build keys directly or through factory functions,
 * sample them by time, then cover sorted insertion and parsing. The gradient tests sample colour
 * and alpha, which have separate key lists, and compare them channel by channel. Parsing gives an
 * optional, so the tests assert it before dereferencing it, and malformed text must leave it
 * empty.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/anim/AnimationCurve.h"
#include "engine/anim/Gradient.h"

using namespace engine;

namespace {

// Expected values worked out by hand from the Hermite basis
// h00 = 2s³-3s²+1, h10 = s³-2s²+s, h01 = -2s³+3s², h11 = s³-s².
TEST(CurveTest, HermiteBetweenKeysAndClampedOutside) {
    const AnimationCurve flat = AnimationCurve::EaseInOut(0, 0, 1, 1);
    // Key fields run time, value, in tangent, out tangent. A segment uses the out tangent of its
    // left key and the in tangent of its right key, both scaled by the segment length.
    const AnimationCurve slopeOut({{0, 0, 0, 2}, {1, 1, 0, 0}});
    const AnimationCurve straight({{0, 0, 1, 1}, {2, 2, 1, 1}});  // tangents equal the slope: a line
    const AnimationCurve three({{0, 1, 0, 0}, {1, 3, 0, 0}, {3, 0, -1, -1}});
    // An infinite tangent cannot go through the Hermite sum, where infinity times a zero weight is
    // NaN. The segment holds its left value instead: 1 at 0.99, then 5 from the key at 1 on.
    const AnimationCurve step({{0, 1, 0, INFINITY}, {1, 5, 0, 0}});
    struct Row {
        const AnimationCurve* curve;
        float time, expected;
    };
    // The NAN row matters because NaN compares false with every key time, so a search by
    // comparison alone finds no segment; the result must still be finite.
    for (const Row& r :
         {Row{&flat, 0.25f, 0.15625f},                                                       // smoothstep 3s²-2s³
          Row{&flat, 0.5f, 0.5f}, Row{&flat, 0.75f, 0.84375f}, Row{&slopeOut, 0.5f, 0.75f},  // 0.125·2 + 0.5
          Row{&slopeOut, 0.25f, 0.15625f + 0.28125f},                                        // h01 + h10·2
          Row{&straight, 0.5f, 0.5f}, Row{&straight, 1.5f, 1.5f}, Row{&three, 0.5f, 2.0f},
          Row{&three, 2.0f, 1.5f + 0.25f},  // s=½, dt=2: ½·3 + ½·0 + 0.125·2·0 − 0.125·2·(−1)
          Row{&three, -4.0f, 1.0f},         // before the first key: its value
          Row{&three, 10.0f, 0.0f},         // after the last key: its value
          Row{&step, 0.99f, 1.0f}, Row{&step, 1.0f, 5.0f}, Row{&flat, NAN, 0.0f}}) {
        EXPECT_NEAR(r.curve->Evaluate(r.time), r.expected, 1e-5f) << "t = " << r.time;
    }
    EXPECT_EQ(AnimationCurve().Evaluate(3), 0.0f);
    // 2 + (6 - 2)·(2.5 - 1)/(3 - 1) = 5.
    EXPECT_FLOAT_EQ(AnimationCurve::Linear(1, 2, 3, 6).Evaluate(2.5f), 5.0f);
    EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 1, 7).Evaluate(0.3f), 7.0f);
}

TEST(CurveTest, KeysStayInTimeOrder) {
    AnimationCurve c;
    // AddKey returns the index where the key landed, so indices held by a caller go stale on
    // insertion: the key at time 1 sits at 0, then 1, then 2.
    EXPECT_EQ(c.AddKey({1, 10}), 0);
    EXPECT_EQ(c.AddKey({0, 0}), 0);
    EXPECT_EQ(c.AddKey({0.5f, 5}), 1);
    EXPECT_EQ(c.AddKey({0.5f, 6}), -1) << "one key per time";
    EXPECT_EQ(c.length(), 3);
    EXPECT_FLOAT_EQ(c.duration(), 1);
    const AnimationCurve unsorted({{2, 4}, {0, 0}});
    EXPECT_FLOAT_EQ(unsorted.keys().front().time, 0);
}

TEST(CurveTest, SceneDataFormsAndBadInput) {
    // A row holds two numbers (time, value) or four (with in and out tangent); both lengths may be
    // mixed in one list.
    auto rows = SceneText<AnimationCurve>::parse("[[0, 1], [0.2, 1.1, 0.5, 0.5], [0.4, 1]]");
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->keys()[1], (Keyframe{0.2f, 1.1f, 0.5f, 0.5f}));
    // JSON has no literal for infinity, so a stepped tangent is written as a string.
    auto objects = SceneText<AnimationCurve>::parse(
        R"({"keys": [{"time": 0, "value": 0, "outTangent": "Infinity"}, {"time": 1, "value": 2, "inTangent": 3}]})");
    ASSERT_TRUE(objects);
    EXPECT_TRUE(std::isinf(objects->keys()[0].outTangent));
    EXPECT_FLOAT_EQ(objects->keys()[1].inTangent, 3);
    // The written form reads back as the same curve.
    EXPECT_EQ(SceneText<AnimationCurve>::parse(SceneText<AnimationCurve>::format(*objects)), objects);
    EXPECT_EQ(SceneText<AnimationCurve>::parse("[]"), AnimationCurve());
    // One bad key rejects the whole text. Rows of one or five numbers fail, and so do two keys at
    // the same time, which AddKey refuses too.
    for (const char* bad : {"", "{", "3", R"({"key": []})", "[[0]]", "[[0, 1, 2, 3, 4]]", R"([[0, "a"]])",
                            "[[0, 1], [0, 2]]", R"([{"time": 0}])", "[1, 2]"})
        EXPECT_FALSE(SceneText<AnimationCurve>::parse(bad)) << bad;
}

// A failure is reported at these lines, not at the caller's, so loops need a SCOPED_TRACE to show
// which row failed.
void expectColor(Color c, Color e) {
    EXPECT_NEAR(c.r, e.r, 1e-5f);
    EXPECT_NEAR(c.g, e.g, 1e-5f);
    EXPECT_NEAR(c.b, e.b, 1e-5f);
    EXPECT_NEAR(c.a, e.a, 1e-5f);
}

TEST(GradientTest, DefaultsBlendAndFixedModes) {
    const Gradient plain;
    expectColor(plain.Evaluate(0), {0, 0, 0, 1});
    expectColor(plain.Evaluate(0.25f), {0.25f, 0.25f, 0.25f, 1});
    expectColor(plain.Evaluate(1), {1, 1, 1, 1});
    expectColor(plain.Evaluate(-3), {0, 0, 0, 1});

    Gradient g;
    // The alpha keys fall from 1 at time 0 to 0 at time 1, so in Blend mode the expected alpha is
    // 1 - t whatever the colour keys do.
    g.SetKeys({{{1, 0, 0, 1}, 0.2f}, {{0, 0, 1, 1}, 0.6f}, {{0, 1, 0, 1}, 1.0f}}, {{1, 0}, {0, 1}});
    struct Row {
        GradientMode mode;
        float t;
        Color expected;
    };
    // Blend at 0.3 is (0.3 - 0.2)/(0.6 - 0.2) = 0.25 of the way from red to blue. Fixed takes the
    // first key at or after t: 0.6 still gives blue, 0.61 already green, and alpha is 0 for t
    // above 0 because the next alpha key is at 1.
    for (const Row& r : {Row{GradientMode::Blend, 0.1f, {1, 0, 0, 0.9f}},  // before the first colour key
                         Row{GradientMode::Blend, 0.3f, {0.75f, 0, 0.25f, 0.7f}},
                         Row{GradientMode::Blend, 0.8f, {0, 0.5f, 0.5f, 0.2f}},
                         Row{GradientMode::Fixed, 0.3f, {0, 0, 1, 0}},  // the next key's values
                         Row{GradientMode::Fixed, 0.6f, {0, 0, 1, 0}}, Row{GradientMode::Fixed, 0.61f, {0, 1, 0, 0}},
                         Row{GradientMode::Fixed, 0.0f, {1, 0, 0, 1}}}) {
        g.mode = r.mode;
        SCOPED_TRACE(r.t);
        expectColor(g.Evaluate(r.t), r.expected);
    }
}

TEST(GradientTest, SceneData) {
    auto g = SceneText<Gradient>::parse(
        R"({"mode": "Fixed", "colorKeys": [{"color": [1, 1, 0], "time": 0.5}], "alphaKeys": [{"alpha": 0.5, "time": 2}]})");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->mode, GradientMode::Fixed);
    EXPECT_FLOAT_EQ(g->alphaKeys()[0].time, 1) << "times clamp to 0..1";
    // 0.9 lies after the only colour key and before the only alpha key, so each list gives its
    // single value.
    expectColor(g->Evaluate(0.9f), {1, 1, 0, 0.5f});
    EXPECT_EQ(SceneText<Gradient>::parse(SceneText<Gradient>::format(*g)), g);
    auto empty = SceneText<Gradient>::parse("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, Gradient());
    for (const char* bad : {"[]", R"({"mode": "Smooth"})", R"({"colorKeys": [{"time": 0}]})",
                            R"({"alphaKeys": [{"alpha": "x", "time": 0}]})"})
        EXPECT_FALSE(SceneText<Gradient>::parse(bad)) << bad;
}

}  // namespace
