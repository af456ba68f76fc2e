// How the city components' colour and vector fields cross the reflection
// boundary (scene data, gameplay code): colours as "#rrggbb[aa]" texts,
// vectors as "x,y[,z]" texts. SceneText parses them (and so also takes the
// scene-data forms "[x, y]" and "[r, g, b, a]"). A text that does not parse
// leaves the field as it was and is logged, so a damaged scene never breaks
// a component.
#pragma once

#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/Variant.h"

class CityFields {
public:
    static engine::StringList colorsToHex(const std::vector<engine::Color>& colors);
    static bool colorsFromHex(const engine::StringList& texts, std::vector<engine::Color>& out, const char* field);
    static std::string vectorText(engine::Vector3 v);
    static bool vectorFromText(const std::string& text, engine::Vector3& out, const char* field);
    static std::string vector2Text(engine::Vector2 v);
    static bool vector2FromText(const std::string& text, engine::Vector2& out, const char* field);
};
