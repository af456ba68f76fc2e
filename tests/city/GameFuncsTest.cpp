/*
 * Pins down the conversions between logic cells, world points and packed cell ids on the 48 x 48
 * city grid. A logic point maps to world x = 1.3 * (x + y + 1) and y = 0.65 * (y - x), and the way
 * back truncates to a whole cell. The cases cover the grid's corners, points on cell borders, and
 * negative or non-finite input.
 */
#include "city/GameFuncs.h"

#include <gtest/gtest.h>

namespace {

struct WorldCase {
    float x, y;
    float wx, wy;
};

TEST(GameFuncs, CellToWorldTable) {
    const WorldCase cases[] = {
        {0, 0, 1.3f, 0},         {0.5f, 0.5f, 2.6f, 0},  {47.5f, 47.5f, 124.8f, 0},
        {47, 0, 62.4f, -30.55f}, {0, 47, 62.4f, 30.55f},
    };
    for (const auto& c : cases) {
        const auto p = GameFuncs::GetU3DPos(c.x, c.y);
        EXPECT_NEAR(p.x, c.wx, 1e-4f) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.wy, 1e-4f) << c.x << "," << c.y;
        EXPECT_EQ(p.z, 0.0f);
    }
    EXPECT_EQ(GameFuncs::GetU3DPos(engine::Vector2{3, 5}), GameFuncs::GetU3DPos(3, 5));
}

TEST(GameFuncs, WorldToCellTruncatesTowardZero) {
    // The origin is at logic (-0.5, -0.5): truncation, not flooring, gives (0, 0).
    EXPECT_EQ(GameFuncs::GetLogicPos({0, 0, 0}), (engine::Vector2{0, 0}));
    // Further out the truncation still goes toward zero.
    EXPECT_EQ(GameFuncs::GetLogicPos(GameFuncs::GetU3DPos(-1.5f, 2.5f)), (engine::Vector2{-1, 2}));
    // Z is ignored; far-off and non-finite points do not overflow.
    EXPECT_EQ(GameFuncs::GetLogicPos({2.6f, 0, 99}), (engine::Vector2{0, 0}));
    // The result is clamped to the largest int, which as a float rounds to 2147483648; NaN becomes
    // 0.
    EXPECT_EQ(GameFuncs::GetLogicPos({1e30f, 0, 0}).x, 2147483647.0f);
    EXPECT_EQ(GameFuncs::GetLogicPos({NAN, 0, 0}), (engine::Vector2{0, 0}));
}

// Centres lie half a cell from the nearest border, so small rounding errors cannot change the
// truncated result.
TEST(GameFuncs, EveryCellCentreMapsBack) {
    for (int x = 0; x < 48; ++x)
        for (int y = 0; y < 48; ++y)
            ASSERT_EQ(GameFuncs::GetLogicPos(GameFuncs::GetU3DPos(x + 0.5f, y + 0.5f)),
                      (engine::Vector2{float(x), float(y)}))
                << x << "," << y;
}

TEST(GameFuncs, VertexPointsAreAmbiguousInSinglePrecision) {
    // A vertex lies on four cells; single-precision rounding picks one of them.
    EXPECT_EQ(GameFuncs::GetLogicPos(GameFuncs::GetU3DPos(3, 5)), (engine::Vector2{2, 5}));
    int exact = 0, neighbour = 0;
    // Starts at 1 because just below 0 truncation pulls the value back to 0, which would hide the
    // ambiguity.
    for (int x = 1; x < 48; ++x)
        for (int y = 1; y < 48; ++y) {
            const auto c = GameFuncs::GetLogicPos(GameFuncs::GetU3DPos(float(x), float(y)));
            ASSERT_TRUE((c.x == x || c.x == x - 1) && (c.y == y || c.y == y - 1)) << x << "," << y;
            (c == engine::Vector2{float(x), float(y)} ? exact : neighbour)++;
        }
    // Both outcomes must occur, so callers cannot count on a vertex giving its own cell.
    EXPECT_GT(exact, 0);
    EXPECT_GT(neighbour, 0);
}

TEST(GameFuncs, IdsPackRowsOf48) {
    EXPECT_EQ(GameFuncs::GetID(47, 47), 2303);
    EXPECT_EQ(GameFuncs::GetPos(2303), (engine::Vector2{47, 47}));
    // An id is x + 48 * y with no range check, so (48, 0) and (0, 1) share 48. Negative ids split
    // by truncating division: -49 gives remainder -1 and quotient -1.
    EXPECT_EQ(GameFuncs::GetID(48, 0), 48);
    EXPECT_EQ(GameFuncs::GetID(0, 1), 48);
    EXPECT_EQ(GameFuncs::GetPos(-1), (engine::Vector2{-1, 0}));
    EXPECT_EQ(GameFuncs::GetPos(-49), (engine::Vector2{-1, -1}));
}

TEST(GameFuncs, RoundingHalfToEven) {
    EXPECT_EQ(GameFuncs::RoundHalfEvenToInt(2.5f), 2);
    EXPECT_EQ(GameFuncs::RoundHalfEvenToInt(3.5f), 4);
    // Rounding halves up would give 5 here.
    EXPECT_EQ(GameFuncs::RoundHalfEvenToInt(4.5f), 4);
    EXPECT_EQ(GameFuncs::RoundHalfEvenToInt(-0.5f), 0);
}

}  // namespace
