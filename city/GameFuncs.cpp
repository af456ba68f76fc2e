#include "city/GameFuncs.h"

#include <cmath>
#include <limits>

using engine::Vector2;
using engine::Vector3;

namespace {
constexpr float kStep = 1.3f;
constexpr float kHalf = 0.65f;
constexpr float kDouble = 2.6f;

int saturate(float v) {
    if (std::isnan(v)) return 0;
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
    const float X = world.x, Y = world.y;
    const float u = ((X - (Y + Y)) - kStep) / kDouble;
    const float v = ((X + (Y + Y)) - kStep) / kDouble;
    return {static_cast<float>(TruncToInt(u)), static_cast<float>(TruncToInt(v))};
}

int GameFuncs::GetID(int x, int y) {
    // Wraps like the 32-bit arithmetic the ids were defined with.
    return static_cast<int>(static_cast<unsigned>(x) + static_cast<unsigned>(y) * static_cast<unsigned>(nodeSize));
}

Vector2 GameFuncs::GetPos(int id) {
    return {static_cast<float>(id % nodeSize), static_cast<float>(id / nodeSize)};
}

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
