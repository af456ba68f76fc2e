// Value types with a scene-data form (vectors, colours, curves, colour ramps)
// cross the reflection boundary as the JSON text scene data writes them in:
// "[1, 2, 3]" for a vector, "[r, g, b, a]" for a colour. A type joins by
// specialising SceneText<T> with parse and format. This is the one parser of
// those texts: the UI and city field helpers call it too, so it also reads
// the forms they were given in ("1, 2, 3" from gameplay code, "#RRGGBB[AA]").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"

namespace engine {

template <class T>
struct SceneText;

// The finite numbers of "[1, 2.5, -3]" or "1, 2.5, -3"; none for anything else.
std::optional<std::vector<float>> sceneNumbers(std::string_view text);

template <class T>
concept HasSceneText = requires(const T& value, const std::string& text) {
    { SceneText<T>::parse(text) } -> std::same_as<std::optional<T>>;
    { SceneText<T>::format(value) } -> std::convertible_to<std::string>;
};

// Vectors: numbers as above, missing trailing components 0 ([x, y] is a Vector3 at z 0).
template <>
struct SceneText<Vector2> {
    static std::optional<Vector2> parse(const std::string& text);
    static std::string format(const Vector2& v);
};
template <>
struct SceneText<Vector3> {
    static std::optional<Vector3> parse(const std::string& text);
    static std::string format(const Vector3& v);
};
template <>
struct SceneText<Vector4> {
    static std::optional<Vector4> parse(const std::string& text);
    static std::string format(const Vector4& v);
};
// Rotations: [x, y, z, w].
template <>
struct SceneText<Quaternion> {
    static std::optional<Quaternion> parse(const std::string& text);
    static std::string format(const Quaternion& q);
};
// Colours: [r, g, b] (opaque) or [r, g, b, a], components 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct SceneText<Color> {
    static std::optional<Color> parse(const std::string& text);
    static std::string format(const Color& c);
};

}  // namespace engine
