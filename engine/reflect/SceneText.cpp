/*
 * Turns vectors, rotations and colours into JSON array text and back. Number lists are parsed by
 * sceneNumbers, which rejects the whole text at the first bad piece; the typed parsers then check
 * the count and fill in absent components. A colour starting with '#' takes the hex path instead.
 * Formatting goes through join.
 */
#include "engine/reflect/SceneText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

namespace engine {

namespace {

std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// Between `least` and N numbers; the rest 0.
template <size_t N>
std::optional<std::array<float, N>> numbers(const std::string& text, size_t least) {
    // With N = 3 and least = 2, "1, 2" gives {1, 2, 0}, while "1" and "1, 2, 3, 4" give nullopt.
    const auto n = sceneNumbers(text);
    if (!n || n->size() < least || n->size() > N) return std::nullopt;
    std::array<float, N> out{};
    std::copy(n->begin(), n->end(), out.begin());
    return out;
}

std::optional<Color> hexColor(std::string_view s) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the seven characters of "#FF8000" become 255, 128, 0, 255.
    uint8_t bytes[4] = {0, 0, 0, 255};
    for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(s.data() + i, s.data() + i + 2, value, 16);
        // from_chars stops at the first non-hex character without an error if a digit came before
        // it, so "1G" is caught only by comparing end.
        if (ec != std::errc() || end != s.data() + i + 2) return std::nullopt;
        bytes[k] = static_cast<uint8_t>(value);
    }
    return Color32{bytes[0], bytes[1], bytes[2], bytes[3]}.toColor();
}

std::string join(std::initializer_list<float> values) {
    // A finite float widens to the JSON double exactly, so the text parses back to the same float.
    nlohmann::json j = nlohmann::json::array();
    for (float v : values) j.push_back(v);
    return j.dump();
}

}  // namespace

std::optional<std::vector<float>> sceneNumbers(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '[') {
        // A lone "[" also leaves here, because its last character is the bracket itself; the
        // substr below can then count on two characters.
        if (text.back() != ']') return std::nullopt;
        text = trim(text.substr(1, text.size() - 2));
        // "[]" is a valid empty list, whereas blank text without brackets fails below as an empty
        // piece.
        if (text.empty()) return std::vector<float>{};
    }
    std::vector<float> out;
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view piece = trim(text.substr(0, comma));
        double d = 0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), d);
        // A trailing comma leaves an empty piece, "1x" stops before its end, and 1e39 fits a
        // double but not a float; each rejects the whole list.
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size() || !std::isfinite(d) ||
            !std::isfinite(static_cast<float>(d)))
            return std::nullopt;
        out.push_back(static_cast<float>(d));
        if (comma == std::string_view::npos) return out;
        text.remove_prefix(comma + 1);
    }
}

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
    const std::string_view t = trim(text);
    if (!t.empty() && t.front() == '#') return hexColor(t);
    const auto n = sceneNumbers(t);
    // The numbers helper would fill a missing alpha with 0, so the count is checked here and alpha
    // defaults to 1.
    if (!n || n->size() < 3 || n->size() > 4) return std::nullopt;
    return Color{(*n)[0], (*n)[1], (*n)[2], n->size() == 4 ? (*n)[3] : 1.0f};
}
std::string SceneText<Color>::format(const Color& c) { return join({c.r, c.g, c.b, c.a}); }

}  // namespace engine
