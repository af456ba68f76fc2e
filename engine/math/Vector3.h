// Small value types for placement: 2-, 3- and 4-component vectors and a rotation quaternion.
#pragma once

#include <cmath>

namespace engine {

// Plain float vectors with component-wise arithmetic, and a quaternion that turns vectors and
// combines with other rotations. Operators take their operands by value and return a new one, so
// no operand changes. The quaternion's formulas assume unit length and nothing here normalises it;
// the vectors' equality compares components exactly, with no tolerance.
struct Vector2 {
    float x = 0, y = 0;
    friend Vector2 operator+(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vector2 operator-(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vector2 operator*(Vector2 a, float s) { return {a.x * s, a.y * s}; }
    friend bool operator==(Vector2 a, Vector2 b) = default;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    friend Vector3 operator+(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend Vector3 operator-(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend Vector3 operator*(Vector3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    friend bool operator==(Vector3 a, Vector3 b) = default;
    // Enough for comparing lengths, without the cost of a square root.
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    static Vector3 one() { return {1, 1, 1}; }
};

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend Vector4 operator+(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    friend Vector4 operator-(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    friend Vector4 operator*(Vector4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
    friend bool operator==(Vector4 a, Vector4 b) = default;
};

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    static Quaternion identity() { return {}; }
    // Rotation by Euler angles in degrees, applied z, then x, then y.
    static Quaternion euler(float xDeg, float yDeg, float zDeg);
    Vector3 eulerAngles() const;
    // The conjugate, which equals the inverse only for a unit quaternion.
    Quaternion inverse() const { return {-x, -y, -z, w}; }
    // The product a * b turns by b first, then by a, so swapping the operands generally changes
    // the result.
    friend Quaternion operator*(Quaternion a, Quaternion b) {
        return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    }
    // Rotates v without building a matrix: for 90 degrees about y and v = (0, 0, 1), t is (1.4142,
    // 0, 0), and the sum (0, 0, 1) + (1, 0, 0) + (0, 0, -1) gives (1, 0, 0).
    friend Vector3 operator*(Quaternion q, Vector3 v) {
        const Vector3 u{q.x, q.y, q.z};
        const Vector3 t = cross(u, v) * 2.0f;
        return v + t * q.w + cross(u, t);
    }
    static Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
};

}  // namespace engine
