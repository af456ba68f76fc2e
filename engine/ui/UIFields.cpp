#include "engine/ui/UIFields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine::ui {

bool parseNumbers(const Variant& v, float* out, size_t count) {
    const auto* list = std::get_if<StringList>(&v);
    if (!list || list->size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        const std::string& s = (*list)[i];
        char* end = nullptr;
        const double d = std::strtod(s.c_str(), &end);
        if (s.empty() || *end != '\0' || !std::isfinite(d)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

std::optional<Color> parseHexColor(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    unsigned bytes[4] = {0, 0, 0, 255};
    for (size_t i = 0; i + 1 < text.size(); i += 2) {
        unsigned value = 0;
        for (size_t k = 1; k <= 2; ++k) {
            const char c = text[i + k];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= c - '0';
            else if (c >= 'a' && c <= 'f') value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') value |= c - 'A' + 10;
            else return std::nullopt;
        }
        bytes[i / 2] = value;
    }
    return Color{bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
}

std::optional<Color> parseColor(const Variant& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return parseHexColor(*s);
    float f[4] = {0, 0, 0, 1};
    if (parseNumbers(v, f, 4) || parseNumbers(v, f, 3)) return Color{f[0], f[1], f[2], f[3]};
    return std::nullopt;
}

StringList toList(const float* values, size_t count) {
    StringList out;
    for (size_t i = 0; i < count; ++i) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", values[i]);
        out.push_back(buffer);
    }
    return out;
}

}  // namespace engine::ui
