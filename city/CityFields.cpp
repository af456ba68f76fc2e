/*
 * Converts colours and vectors to text and back for the city components. Both vector readers go
 * through one template, which differs only by type and by the expected form named in the log. The
 * readers return false on bad text and write their output only after parsing has succeeded.
 */
#include "city/CityFields.h"

#include "engine/platform/Log.h"
#include "engine/reflect/SceneText.h"
#include "engine/render/ColorHex.h"

using engine::Log;

namespace {
template <class V>
bool vectorInto(const std::string& text, V& out, const char* field, const char* forms) {
    const auto v = engine::SceneText<V>::parse(text);
    if (!v) {
        Log::error(std::string(field) + ": \"" + text + "\" is not a vector (" + forms + ")");
        return false;
    }
    out = *v;
    return true;
}
}  // namespace

engine::StringList CityFields::colorsToHex(const std::vector<engine::Color>& colors) {
    engine::StringList out;
    out.reserve(colors.size());
    for (const auto& c : colors) out.push_back(engine::colorToHex(c));
    return out;
}

bool CityFields::colorsFromHex(const engine::StringList& texts, std::vector<engine::Color>& out, const char* field) {
    std::vector<engine::Color> parsed;
    parsed.reserve(texts.size());
    // All or nothing: one bad entry rejects the whole list, and out keeps its earlier colours
    // because the results are gathered in a separate vector first.
    for (const auto& t : texts) {
        const auto c = engine::SceneText<engine::Color>::parse(t);
        if (!c) {
            Log::error(std::string(field) + ": \"" + t + "\" is not a colour (#rrggbb or #rrggbbaa)");
            return false;
        }
        parsed.push_back(*c);
    }
    out = std::move(parsed);
    return true;
}

std::string CityFields::vectorText(engine::Vector3 v) {
    // std::to_string writes six decimals, so 1.5 becomes "1.500000" and anything finer than a
    // millionth is lost on the way through text.
    return std::to_string(v.x) + "," + std::to_string(v.y) + "," + std::to_string(v.z);
}

bool CityFields::vectorFromText(const std::string& text, engine::Vector3& out, const char* field) {
    return vectorInto(text, out, field, "x,y or x,y,z");
}

std::string CityFields::vector2Text(engine::Vector2 v) { return std::to_string(v.x) + "," + std::to_string(v.y); }

bool CityFields::vector2FromText(const std::string& text, engine::Vector2& out, const char* field) {
    return vectorInto(text, out, field, "x,y");
}
