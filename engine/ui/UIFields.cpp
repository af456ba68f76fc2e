/*
 * Converts scene values to numbers and colours, and numbers back to lists of text. Input that does
 * not fit gives false or an empty optional, and leaves the caller's output untouched.
 */
#include "engine/ui/UIFields.h"

#include <cstdio>

namespace engine::ui {

namespace {
// The scene text of a value: flat lists of numbers arrive as their items.
std::optional<std::string> textOf(const Variant& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* list = std::get_if<StringList>(&v)) return sceneArrayText(*list);
    return std::nullopt;
}
}  // namespace

bool parseNumbers(const Variant& v, float* out, size_t count) {
    const auto text = textOf(v);
    const auto n = text ? sceneNumbers(*text) : std::nullopt;
    // The count must match exactly: [0.5, 1, 2] is refused for a Vector2 instead of losing its
    // last number.
    if (!n || n->size() != count) return false;
    std::copy(n->begin(), n->end(), out);
    return true;
}

std::optional<Color> parseHexColor(const std::string& text) {
    // The general colour parser takes number lists too, so the '#' is demanded here.
    if (text.empty() || text[0] != '#') return std::nullopt;
    return SceneText<Color>::parse(text);
}

std::optional<Color> parseColor(const Variant& v) { return fromVariant<Color>(v); }

StringList toList(const float* values, size_t count) {
    StringList out;
    for (size_t i = 0; i < count; ++i) {
        char buffer[32];
        // %g keeps six significant digits, so 0.1234567 is written as 0.123457.
        std::snprintf(buffer, sizeof buffer, "%g", values[i]);
        out.push_back(buffer);
    }
    return out;
}

}  // namespace engine::ui
