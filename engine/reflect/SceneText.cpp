#include "engine/reflect/SceneText.h"

#include <array>

#include <nlohmann/json.hpp>

namespace engine {

namespace {
// Up to N numbers from a JSON array of at least `least` numbers; the rest 0.
template <size_t N>
std::optional<std::array<float, N>> numbers(const std::string& text, size_t least) {
    const auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_array() || j.size() < least || j.size() > N) return std::nullopt;
    std::array<float, N> out{};
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return std::nullopt;
        out[i] = j[i].get<float>();
    }
    return out;
}

std::string join(std::initializer_list<float> values) {
    nlohmann::json j = nlohmann::json::array();
    for (float v : values) j.push_back(v);
    return j.dump();
}
}  // namespace

std::optional<Vector2> SceneText<Vector2>::parse(const std::string& text) {
    auto n = numbers<2>(text, 2);
    if (!n) return std::nullopt;
    return Vector2{(*n)[0], (*n)[1]};
}
std::string SceneText<Vector2>::format(const Vector2& v) { return join({v.x, v.y}); }

std::optional<Vector3> SceneText<Vector3>::parse(const std::string& text) {
    auto n = numbers<3>(text, 2);
    if (!n) return std::nullopt;
    return Vector3{(*n)[0], (*n)[1], (*n)[2]};
}
std::string SceneText<Vector3>::format(const Vector3& v) { return join({v.x, v.y, v.z}); }

std::optional<Vector4> SceneText<Vector4>::parse(const std::string& text) {
    auto n = numbers<4>(text, 2);
    if (!n) return std::nullopt;
    return Vector4{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}
std::string SceneText<Vector4>::format(const Vector4& v) { return join({v.x, v.y, v.z, v.w}); }

std::optional<Quaternion> SceneText<Quaternion>::parse(const std::string& text) {
    auto v = SceneText<Vector4>::parse(text);
    if (!v) return std::nullopt;
    return Quaternion{v->x, v->y, v->z, v->w};
}
std::string SceneText<Quaternion>::format(const Quaternion& q) { return join({q.x, q.y, q.z, q.w}); }

std::optional<Color> SceneText<Color>::parse(const std::string& text) {
    auto n = numbers<4>(text, 3);
    if (!n) return std::nullopt;
    const auto j = nlohmann::json::parse(text, nullptr, false);
    return Color{(*n)[0], (*n)[1], (*n)[2], j.size() == 4 ? (*n)[3] : 1.0f};
}
std::string SceneText<Color>::format(const Color& c) { return join({c.r, c.g, c.b, c.a}); }

}  // namespace engine
