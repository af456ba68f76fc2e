#include "city/LogicCellCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using engine::Vector2;
using engine::Vector3;

namespace {

// The cache answers exactly as GetLogicPos for every point it is asked, in
// whatever order: small steps, float-by-float walks over cell edges, jumps.
::testing::AssertionResult agrees(LogicCellCache& cache, Vector3 p) {
    const Vector2 want = GameFuncs::GetLogicPos(p), got = cache.cellOf(p);
    if (std::memcmp(&want, &got, sizeof want) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at (" << std::hexfloat << p.x << ", " << p.y << "): GetLogicPos ("
                                         << std::defaultfloat << want.x << ", " << want.y << "), cache (" << got.x
                                         << ", " << got.y << ")";
}

TEST(LogicCellCache, WalksAcrossTheGridAsGetLogicPos) {
    struct Walk {
        Vector2 fromCell, toCell;
        int steps;
    };
    // Along both lattice axes, diagonally, across the origin (where cell 0
    // is twice as wide) and far out.
    const Walk walks[] = {{{0, 0}, {47, 0}, 20000},
                          {{5, 47}, {5, -3}, 20000},
                          {{-6, -6}, {6, 6}, 20000},
                          {{47, 3}, {-2, 44}, 30000},
                          {{900, -900}, {905, -890}, 5000}};
    for (const Walk& w : walks) {
        LogicCellCache cache;
        const Vector3 a = GameFuncs::GetU3DPos(w.fromCell), b = GameFuncs::GetU3DPos(w.toCell);
        for (int i = 0; i <= w.steps; ++i) {
            const float t = float(i) / float(w.steps);
            ASSERT_TRUE(agrees(cache, a + (b - a) * t)) << "step " << i;
        }
    }
}

TEST(LogicCellCache, EveryFloatNearACellEdge) {
    // With Y = 0 both sums are X - 1.3: the edges of cell k lie near
    // X = 1.3 + 2.6 k; walk float by float over each of them, both ways.
    for (int k = -6; k <= 6; ++k) {
        const float edge = 1.3f + 2.6f * float(k);
        for (float dir : {HUGE_VALF, -HUGE_VALF}) {
            LogicCellCache cache;
            float x = edge;
            for (int i = 0; i < 80; ++i) x = std::nextafter(x, -dir);
            for (int i = 0; i < 160; ++i, x = std::nextafter(x, dir))
                ASSERT_TRUE(agrees(cache, {x, 0, 0})) << "k " << k;
        }
    }
}

TEST(LogicCellCache, JumpsAndPointsOffTheGrid) {
    LogicCellCache cache;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> near(-20, 140), far(-1e7f, 1e7f);
    for (int i = 0; i < 20000; ++i) ASSERT_TRUE(agrees(cache, {near(random), near(random) - 60, 0}));
    for (int i = 0; i < 2000; ++i) ASSERT_TRUE(agrees(cache, {far(random), far(random), 0}));
    for (Vector3 p : {Vector3{NAN, 0, 0}, Vector3{10, NAN, 0}, Vector3{1e30f, 0, 0}, Vector3{-HUGE_VALF, 5, 0},
                      Vector3{3, 1, 0}, Vector3{NAN, NAN, 0}, Vector3{3, 1, 0}})
        ASSERT_TRUE(agrees(cache, p));
}

}  // namespace
