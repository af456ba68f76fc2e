#include "city/CityFields.h"

#include <charconv>
#include <cmath>

#include "engine/platform/Log.h"
#include "engine/render/ColorHex.h"

using engine::Log;

engine::StringList CityFields::colorsToHex(const std::vector<engine::Color>& colors) {
    engine::StringList out;
    out.reserve(colors.size());
    for (const auto& c : colors) out.push_back(engine::colorToHex(c));
    return out;
}

bool CityFields::colorsFromHex(const engine::StringList& texts, std::vector<engine::Color>& out, const char* field) {
    std::vector<engine::Color> parsed;
    parsed.reserve(texts.size());
    for (const auto& t : texts) {
        engine::Color c;
        if (!engine::colorFromHex(t, c)) {
            Log::error(std::string(field) + ": \"" + t + "\" is not a colour (#rrggbb or #rrggbbaa)");
            return false;
        }
        parsed.push_back(c);
    }
    out = std::move(parsed);
    return true;
}

// Two or three comma-separated finite numbers; the count read goes to n.
static bool parseFloats(const std::string& text, float* out, int maxCount, int& n) {
    const char* p = text.data();
    const char* end = p + text.size();
    n = 0;
    while (true) {
        while (p < end && *p == ' ') ++p;
        if (n == maxCount) return false;
        auto [next, ec] = std::from_chars(p, end, out[n]);
        if (ec != std::errc() || !std::isfinite(out[n])) return false;
        ++n;
        p = next;
        while (p < end && *p == ' ') ++p;
        if (p == end) return n >= 2;
        if (*p != ',') return false;
        ++p;
    }
}

std::string CityFields::vectorText(engine::Vector3 v) {
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

bool CityFields::vectorFromText(const std::string& text, engine::Vector3& out, const char* field) {
    float f[3] = {0, 0, 0};
    int n = 0;
    if (!parseFloats(text, f, 3, n)) {
        Log::error(std::string(field) + ": \"" + text + "\" is not a vector (x,y or x,y,z)");
        return false;
    }
    out = {f[0], f[1], f[2]};
    return true;
}

std::string CityFields::vector2Text(engine::Vector2 v) { return std::to_string(v.x) + "," + std::to_string(v.y); }

bool CityFields::vector2FromText(const std::string& text, engine::Vector2& out, const char* field) {
    float f[2] = {0, 0};
    int n = 0;
    if (!parseFloats(text, f, 2, n)) {
        Log::error(std::string(field) + ": \"" + text + "\" is not a vector (x,y)");
        return false;
    }
    out = {f[0], f[1]};
    return true;
}
