// Colours as scene data writes them: "#rrggbb" or "#rrggbbaa".
#pragma once

#include <cctype>
#include <cstdio>
#include <string>

#include "engine/math/Color.h"

namespace engine {

inline std::string colorToHex(Color c) {
    const Color32 b = c.toColor32();
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b.r, b.g, b.b, b.a);
    return buf;
}

// False (and out untouched) for anything else.
inline bool colorFromHex(const std::string& s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    for (size_t i = 1; i < s.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    unsigned r = 0, g = 0, b = 0, a = 255;
    const bool ok = s.size() == 7 ? std::sscanf(s.c_str(), "#%2x%2x%2x", &r, &g, &b) == 3
                                  : std::sscanf(s.c_str(), "#%2x%2x%2x%2x", &r, &g, &b, &a) == 4;
    if (ok) out = Color32{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)}.toColor();
    return ok;
}

}  // namespace engine
