// Colours as scene data writes them: "#rrggbb" or "#rrggbbaa".
#pragma once

#include <cstdio>
#include <string>

#include "engine/math/Color.h"
#include "engine/reflect/SceneText.h"

namespace engine {

inline std::string colorToHex(Color c) {
    const Color32 b = c.toColor32();
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b.r, b.g, b.b, b.a);
    return buf;
}

// False (and out untouched) for anything else. SceneText parses it.
inline bool colorFromHex(const std::string& s, Color& out) {
    if (s.empty() || s[0] != '#') return false;
    const auto c = SceneText<Color>::parse(s);
    if (c) out = *c;
    return c.has_value();
}

}  // namespace engine
