// The demo city's art and templates, drawn and laid out by code so every
// build makes the same bundle sources: the city sheet (tiles, buildings,
// boiler, lights, snow caps, vehicles, walkers, construction, particles),
// the heat marker, the UI pieces (bars, icons, overlays) and the object
// templates (the city, the one- and two-bar widgets).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/cityart/Canvas.h"

namespace cityart {

constexpr float kPixelsPerUnit = 80;  // a cell's diamond (2.6 x 1.3 units) is 208 x 104 pixels

struct SpriteArt {
    std::string name;
    Canvas canvas;
    Vector2 pivot;  // normalised, from the bottom left
};

std::vector<SpriteArt> drawCitySprites();
SpriteArt drawHeatMarker();
std::vector<SpriteArt> drawUiSprites();

// The building kinds the sheet draws (sprite names <kind>, <kind>_light, <kind>_snow).
const std::vector<std::string>& buildingKinds();

nlohmann::json cityTemplate();
nlohmann::json barTemplate(int bars);

}  // namespace cityart
