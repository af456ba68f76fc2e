/*
 * Converts between Euler degrees and quaternions and registers both directions as static methods
 * of Engine.Quaternion. euler multiplies three single-axis rotations from axisAngle; eulerAngles
 * reads the angles back out of the quaternion's components.
 */
#include "engine/math/Vector3.h"

#include <numbers>

#include "engine/reflect/ClassDB.h"

namespace engine {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// Expects a unit axis. A quaternion stores half the angle: 90 degrees about y gives sin 45 and cos
// 45, so (0, 0.7071, 0, 0.7071).
Quaternion axisAngle(float ax, float ay, float az, float deg) {
    const float half = deg * kDegToRad * 0.5f;
    const float s = std::sin(half);
    return {ax * s, ay * s, az * s, std::cos(half)};
}
}  // namespace

Quaternion Quaternion::euler(float xDeg, float yDeg, float zDeg) {
    return axisAngle(0, 1, 0, yDeg) * axisAngle(1, 0, 0, xDeg) * axisAngle(0, 0, 1, zDeg);
}

Vector3 Quaternion::eulerAngles() const {
    // Inverse of euler(): y * x * z order.
    const float sinX = 2.0f * (w * x - y * z);
    // Rounding can push sinX just past 1, where asin gives NaN, so the angle is pinned to 90 or
    // -90.
    float ex = std::abs(sinX) >= 1.0f ? std::copysign(90.0f, sinX) : std::asin(sinX) * kRadToDeg;
    float ey = std::atan2(2.0f * (w * y + x * z), 1.0f - 2.0f * (x * x + y * y)) * kRadToDeg;
    float ez = std::atan2(2.0f * (w * z + x * y), 1.0f - 2.0f * (x * x + z * z)) * kRadToDeg;
    // Negative angles move up a full turn: -90 becomes 270.
    auto wrap = [](float a) { return a < 0 ? a + 360.0f : a; };
    return {wrap(ex), wrap(ey), wrap(ez)};
}

namespace {
// The rotation helpers of Engine.Quaternion, so both sides agree on the
// Euler order; the arithmetic is managed (script/managed/Math.cs).
struct QuaternionMembers {
    static void bindMembers(ClassBinder<QuaternionMembers>& b) {
        b.staticMethod(
             "Euler", +[](float x, float y, float z) { return Quaternion::euler(x, y, z); })
            .doc("The rotation of x, y, z degrees about the axes.")
            .args("x", "y", "z")
            .bind();
        b.staticMethod(
             "ToEuler", +[](Quaternion q) { return q.eulerAngles(); })
            .doc("The rotation q as degrees about x, y, z.")
            .args("q")
            .bind();
    }
};
}  // namespace

NH_REGISTER_CLASS(QuaternionMembers, "Engine.Quaternion", void);

}  // namespace engine
