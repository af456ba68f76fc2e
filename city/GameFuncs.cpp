#include "city/GameFuncs.h"

#include <cmath>
#include <limits>
#include <optional>

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kHalf = 0.65f;
constexpr float kDouble = 2.6f;

int saturate(float v) {
    if (std::isnan(v)) return 0;
    // 2147483520 is the largest float below 2^31; a cast from beyond the int range would be
    // undefined.
    if (v >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}
}  // namespace

int GameFuncs::TruncToInt(float v) { return saturate(v); }

int GameFuncs::RoundHalfEvenToInt(float v) {
    // nearbyint follows the default rounding mode: to nearest, ties to even.
    return saturate(std::nearbyint(v));
}

Vector3 GameFuncs::GetU3DPos(float x, float y) {
    const float wx = (x * kStep + y * kStep) + kStep;
    const float wy = y * kHalf - x * kHalf;
    return {wx, wy, 0};
}

Vector2 GameFuncs::GetLogicPos(Vector3 world) {
    const Vector2 s = LogicSums(world);
    return {static_cast<float>(CellOfSum(s.x)), static_cast<float>(CellOfSum(s.y))};
}

int GameFuncs::CellOfSum(float sum) { return TruncToInt(sum / kDouble); }

bool GameFuncs::CellSpan(float sum, float& lo, float& hi) {
    if (!(std::fabs(sum) < 1e6f)) return false;
    const int k = CellOfSum(sum);
    // The quotients where cell k begins and ends (truncation toward zero makes
    // cell 0 twice as wide); times the divisor they land within a few steps of
    // float of the first and last sum of the cell, found by stepping from there.
    const double begins = k > 0 ? k : k - 1.0, ends = k >= 0 ? k + 1.0 : k;
    constexpr int kMaxSteps = 64;
    auto edge = [&](double quotient, bool up) -> std::optional<float> {
        const float outward = up ? HUGE_VALF : -HUGE_VALF;
        float s = static_cast<float>(quotient * double(kDouble));
        // An estimate on the inner side of the sum: the sum is a few steps from the edge.
        if (up ? s < sum : s > sum) s = sum;
        for (int i = 0; i < kMaxSteps; ++i) {
            if (CellOfSum(s) != k) s = std::nextafter(s, -outward);
            else if (const float next = std::nextafter(s, outward); CellOfSum(next) == k) s = next;
            else return s;
        }
        return std::nullopt;
    };
    const auto first = edge(begins, false), last = edge(ends, true);
    if (!first || !last) return false;
    lo = *first;
    hi = *last;
    return true;
}

int GameFuncs::GetID(int x, int y) {
    // Wraps like the 32-bit arithmetic the ids were defined with.
    return static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(y) * static_cast<unsigned>(nodeSize));
}

Vector2 GameFuncs::GetPos(int id) { return {static_cast<float>(id % nodeSize), static_cast<float>(id / nodeSize)}; }

void GameFuncs::bindMembers(engine::ClassBinder<GameFuncs>& b) {
    b.staticMethod("GetU3DPos", static_cast<engine::Vector3 (*)(float, float)>(&GameFuncs::GetU3DPos))
        .args("x", "y")
        .doc("The world position of the lattice point of logic coordinates (x, y); Z is 0.")
        .bind();
    b.staticMethod("GetU3DPos", static_cast<engine::Vector3 (*)(engine::Vector2)>(&GameFuncs::GetU3DPos))
        .args("pos")
        .doc("The world position of the lattice point of logic coordinates pos; Z is 0.")
        .bind();
    b.staticMethod("GetLogicPos", &GameFuncs::GetLogicPos)
        .args("world")
        .doc("The logic cell of a world position (Z ignored), each coordinate truncated toward zero.")
        .bind();
    b.staticMethod("GetID", &GameFuncs::GetID).args("x", "y").doc("The cell id x + 48 * y.").bind();
    b.staticMethod("GetPos", &GameFuncs::GetPos).args("id").doc("The cell (x, y) of a cell id.").bind();
}

NH_REGISTER_CLASS(GameFuncs, "GameFuncs", void);
