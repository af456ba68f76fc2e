// The demo city's object templates. The city: a 48 x 48 grid of 8 x 8
// blocks with roads on the block edges, about 300 buildings (five of them
// boilers), street lights at the crossings, 200 vehicles and walkers on
// looping routes, the heat map over every block, light and snow, weather
// (snow emitters, fog, ice, rain) and the bar widgets; everything placed in
// the lattice the shell's GameFuncs uses, each building at Z = Y / 10 so
// nearer ones draw over farther ones.
#include <cmath>
#include <string>

#include "tools/cityart/CityArt.h"

using nlohmann::json;

namespace cityart {

namespace {

// 48 / 8 gives the 6 x 6 blocks the loops below run over. The side has to stay a multiple of the
// block, or cells at the far edges would belong to no whole block.
constexpr int kSide = 48, kBlock = 8;

// GameFuncs.GetU3DPos, in single precision as the shell computes it.
json cellPoint(float x, float y, float zOffset = 0) {
    // Both x and y move a point right, while y lifts it and x lowers it. The middle of the grid,
    // (24, 24), comes out at X = 63.7, Y = 0, which is where cityTemplate puts the camera. Z
    // follows Y, so a lower point on screen is nearer the camera.
    const float X = (x * 1.3f + y * 1.3f) + 1.3f, Y = y * 0.65f - x * 0.65f;
    return json::array({X, Y, Y / 10 + zOffset});
}

// The "fields" key is left out when there is nothing to set, as for GameWork.MainCameraCtrl.
json component(const std::string& type, json fields = json::object()) {
    json c{{"type", type}};
    if (!fields.empty()) c["fields"] = std::move(fields);
    return c;
}

// "components" is written even when empty, "children" only when there are some. Callers pass
// braced lists: a list of component objects becomes a JSON array, whereas a list of string-keyed
// pairs would become an object.
json object(const std::string& name, json components = json::array(), json children = json::array()) {
    json o{{"name", name}, {"components", std::move(components)}};
    if (!children.empty()) o["children"] = std::move(children);
    return o;
}

// Splits a picture over two components: the renderer carries the tint and CitySprite names the
// art. The position is relative to the parent, so the default sits right on it.
json sprite(const std::string& name, const std::string& art, json position = json::array({0, 0, 0}),
            const std::string& color = "#ffffffff") {
    json o = object(
        name, {component("Engine.SpriteRenderer", {{"color", color}}), component("CitySprite", {{"sprite", art}})});
    o["position"] = std::move(position);
    return o;
}

// The first row and column of each block are road. Row and column 47 are added by hand, because 47
// % 8 is 7 and the grid would otherwise have no road along its two far edges.
bool isRoad(int x, int y) { return x % kBlock == 0 || y % kBlock == 0 || x == kSide - 1 || y == kSide - 1; }
// Each block listed here gets exactly one boiler in buildings(), on its centre lot.
bool isBoilerBlock(int bx, int by) {
    return (bx == 1 && by == 1) || (bx == 4 && by == 1) || (bx == 2 && by == 3) || (bx == 0 && by == 4) ||
           (bx == 4 && by == 4);
}
bool isPond(int bx, int by) { return bx == 3 && by == 0; }
bool isPlaza(int bx, int by) { return bx == 1 && by == 3; }

// One character per cell, row after row, so cell (2, 1) is character 50. The digits follow the
// order of the tileSprites list in cityTemplate: 0 snow, 1 road, 2 ice, 3 plaza. Change the two
// together.
std::string tiles() {
    std::string t(size_t(kSide) * kSide, '0');
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const int bx = x / kBlock, by = y / kBlock, ix = x % kBlock, iy = y % kBlock;
            char c = '0';
            // Block (3, 0) gets a 5 x 5 pond on cells x 26 to 30, y 2 to 6, and block (1, 3) a 3 x
            // 3 plaza on x 11 to 13, y 27 to 29. buildings() leaves the pond block empty and skips
            // the plaza's centre lot, so the layouts have to agree.
            if (isRoad(x, y)) c = '1';
            else if (isPond(bx, by) && ix >= 2 && ix <= 6 && iy >= 2 && iy <= 6) c = '2';
            else if (isPlaza(bx, by) && ix >= 3 && ix <= 5 && iy >= 3 && iy <= 5) c = '3';
            t[size_t(x) + size_t(kSide) * size_t(y)] = c;
        }
    return t;
}

// A building with its body, light and snow cover; a construction site and a
// boiler's steam when it has them.
json buildingObject(int id, int type, const std::string& kind, int x, int y, int size, bool site) {
    // The centre of the footprint in cells. A boiler at cell (11, 11) covers 11 and 12 both ways,
    // so its centre is (12, 12); a one-cell building at (10, 10) is centred on (10.5, 10.5).
    const float cx = size == 2 ? x + 1.0f : x + 0.5f, cy = size == 2 ? y + 1.0f : y + 0.5f;
    // Light and Snow start with zero alpha, stacked just in front of the body. The steps must stay
    // tiny: buildings that differ in depth are at least 0.13 apart in Z (two cells, 1.3 in Y, over
    // 10), so a cover never reaches past the building in front.
    json children = json::array({sprite("Body", "cityart:" + kind),
                                 sprite("Light", "cityart:" + kind + "_light", {0, 0, -0.004f}, "#ffffff00"),
                                 sprite("Snow", "cityart:" + kind + "_snow", {0, 0, -0.008f}, "#ffffff00")});
    // Only boilers are two cells wide, so size alone decides who steams. The seed includes the id
    // to give each plume its own pattern. At 7 particles a second living 4.5 seconds about 32 are
    // alive at once, well under the limit of 60.
    if (size == 2) {
        json steam = object("Steam", {component("Engine.ParticleEmitter", {{"rate", 7},
                                                                           {"lifetime", 4.5f},
                                                                           {"speed", 0.7f},
                                                                           {"size", 0.45f},
                                                                           {"endSize", 1.8f},
                                                                           {"spread", 18},
                                                                           {"direction", {0.25f, 1, 0}},
                                                                           {"gravity", {0.08f, 0.05f, 0}},
                                                                           {"shapeSize", {0.3f, 0.1f}},
                                                                           {"seed", 1000 + id},
                                                                           {"startColor", "#eef0f6c8"},
                                                                           {"endColor", "#dfe4ee00"},
                                                                           {"maxParticles", 60}}),
                                      component("CitySprite", {{"sprite", "cityart:steam"}})});
        steam["position"] = {0, 4.4f, -0.02f};
        children.push_back(std::move(steam));
    }
    if (site) {
        // Full path from the City root to this hook. It repeats names set further down and in
        // cityTemplate (Buildings, B_<id>, Site, Hook), so renaming any of them breaks the three
        // refs.
        const std::string root = "City/Buildings/B_" + std::to_string(id) + "/Site/Hook/";
        json hook = object("Hook",
                           {component("BuildEffect", {{"buildTime", 0.6f},
                                                      {"moveSpeed", 0.8f},
                                                      {"begPos", "0.35,3.02,-0.02"},
                                                      {"endPos", "1.55,3.02,-0.02"},
                                                      {"state1", {{"ref", root + "Empty"}}},
                                                      {"state2", {{"ref", root + "Loaded"}}},
                                                      {"state3", {{"ref", root + "Loaded2"}}}})},
                           {sprite("Empty", "cityart:hook"), sprite("Loaded", "cityart:hook_load"),
                            sprite("Loaded2", "cityart:hook_load")});
        // The same point as begPos above, so the hook rests at the start of its travel; keep the
        // two equal.
        hook["position"] = {0.35f, 3.02f, -0.02f};
        json s =
            object("Site", json::array(),
                   {sprite("Ground", "cityart:site"), sprite("Crane", "cityart:crane", {-0.75f, 0.2f, 0.01f}), hook});
        // The whole site starts switched off, crane and hook included, and the finished building
        // is there underneath.
        s["active"] = false;
        children.push_back(std::move(s));
    }
    // pos_x and pos_y keep the corner cell, while the object itself is placed at the centre of the
    // footprint.
    json o =
        object("B_" + std::to_string(id),
               {component("CityBuilding",
                          {{"bID", id}, {"typeID", type}, {"pos_x", x}, {"pos_y", y}, {"size", size}, {"level", 1}})},
               std::move(children));
    o["position"] = cellPoint(cx, cy);
    return o;
}

json buildings() {
    json list = json::array();
    // A fixed seed, with one number drawn per ordinary lot in loop order. Adding or skipping a lot
    // shifts the kinds of all the later ones, and their ids too, which appear in object names and
    // hook paths.
    Rng rng(2026);
    int id = 0;
    const auto& kinds = buildingKinds();
    for (int by = 0; by < kSide / kBlock; ++by)
        for (int bx = 0; bx < kSide / kBlock; ++bx) {
            if (isPond(bx, by)) continue;
            const int x0 = bx * kBlock, y0 = by * kBlock;
            // The boiler takes cells 3 and 4 of its block both ways, and so displaces the centre
            // lot at (4, 4) that the loop below skips. Its id comes before those of the block's
            // other buildings.
            if (isBoilerBlock(bx, by)) list.push_back(buildingObject(++id, 1, "boiler", x0 + 3, y0 + 3, 2, false));
            // Lots on even cells leave a free cell between neighbours and next to the road. In the
            // last block, which starts at 40, lot 46 borders directly on the road at 47.
            for (int oy : {6, 4, 2})
                for (int ox : {2, 4, 6}) {
                    if (ox == 4 && oy == 4 && (isBoilerBlock(bx, by) || isPlaza(bx, by))) continue;
                    const float r = rng.unit();
                    // Cumulative thresholds: the five kinds get shares of 34, 24, 16, 16 and 10
                    // percent. A draw of 0.6 passes 0.34 and 0.58 but is below 0.74, so it picks
                    // kind 2. buildingKinds() therefore needs at least five entries, and their
                    // order matters.
                    const size_t k = r < 0.34f ? 0 : r < 0.58f ? 1 : r < 0.74f ? 2 : r < 0.9f ? 3 : 4;
                    // Boilers are type 1, passed directly above; here only a workshop differs from
                    // the common type 2.
                    const int type = kinds[k] == "workshop" ? 3 : 2;
                    // A few sites where the gameplay code may start building.
                    const bool site = (bx + by) % 4 == 1 && ox == 2 && oy == 2;
                    // The site condition holds for block sums 1, 5 and 9, which makes ten sites,
                    // none of them in the skipped pond block.
                    list.push_back(buildingObject(++id, type, kinds[k], x0 + ox, y0 + oy, 1, site));
                }
        }
    return list;
}

json lamps() {
    json list = json::array();
    int n = 0;
    for (int y = 0; y < kSide; y += kBlock)
        for (int x = 0; x < kSide; x += kBlock) {
            // One lamp per block origin, 36 in all, with none along the closing roads at 47. The
            // offset of 0.92 puts it in the corner of the crossing cell that touches the block's
            // inside, and the small Z offset brings it slightly forward.
            json lamp = sprite("Lamp_" + std::to_string(++n), "cityart:lamp", cellPoint(x + 0.92f, y + 0.92f, -0.01f));
            // The light starts at zero alpha, like those of the buildings.
            lamp["children"] = json::array({sprite("Light", "cityart:lamp_light", {0, 0, -0.004f}, "#ffffff00")});
            list.push_back(std::move(lamp));
        }
    return list;
}

// Builds eight looks, D1 to D4 and T1 to T4, the same names movers() lists as states and turns.
// All start inactive, so nothing of a mover's body shows until one is switched on.
json moverLooks(const std::string& art, bool anchors) {
    json looks = json::array();
    for (const char* prefix : {"D", "T"})
        for (int d = 1; d <= 4; ++d) {
            // The art name puts "t" before the number for a T look: D2 of a car uses cityart:car_2
            // and T2 uses cityart:car_t2.
            json look = sprite(std::string(prefix) + std::to_string(d),
                               art + (prefix[0] == 'T' ? "_t" : "_") + std::to_string(d));
            look["active"] = false;
            if (anchors) {
                // Only walkers ask for anchors. The point sits to the left for directions 2 and 3
                // and to the right for 1 and 4, at the same height.
                json anchor = object("effectOffect");
                anchor["position"] = {d == 2 || d == 3 ? -0.13f : 0.13f, 0.28f, -0.001f};
                look["children"] = json::array({anchor});
            }
            looks.push_back(std::move(look));
        }
    return looks;
}

// Writes each cell as text, so {8, 16} becomes "8,16".
json routeText(const std::vector<std::pair<int, int>>& cells) {
    json out = json::array();
    for (auto [x, y] : cells) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
}

json movers() {
    json list = json::array();
    // Separate from the generator in buildings(), so changing the buildings leaves the traffic as
    // it was. Within this function the draws are shared: an extra one for a car changes every
    // later car and all walkers.
    Rng rng(48);
    const json states = {"D1", "D2", "D3", "D4"}, turns = {"T1", "T2", "T3", "T4"};
    // Vehicles drive round the blocks, some one way, some the other.
    for (int n = 0; n < 120; ++n) {
        const int bx = rng.below(kSide / kBlock), by = rng.below(kSide / kBlock);
        // The far corner is the next block's road, but the last block starts at 40 and 48 is off
        // the grid, so it is capped at 47, which isRoad also counts as road.
        const int x0 = bx * kBlock, y0 = by * kBlock, x1 = std::min(x0 + kBlock, kSide - 1),
                  y1 = std::min(y0 + kBlock, kSide - 1);
        std::vector<std::pair<int, int>> ring = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        // Swapping the second and fourth corners reverses the direction of travel while the first
        // and third stay put.
        if (n % 2) std::swap(ring[1], ring[3]);
        const int start = rng.below(4);
        std::vector<std::pair<int, int>> route;
        // The car is placed on corner start, so its route begins with the next corner and ends on
        // its own. With start = 2 the order is 3, 0, 1, 2, a closed loop.
        for (int k = 1; k <= 4; ++k) route.push_back(ring[size_t((start + k) % 4)]);
        const std::string kind = n % 3 == 0 ? "truck" : "car";
        json car = object(
            "Car_" + std::to_string(n + 1),
            {component("CarMoveCtrl",
                       {{"moveSpeed", 1.1f}, {"rangeSpeedArea", 0.25f}, {"stateList", states}, {"turnList", turns}}),
             component("CityRoute", {{"route", routeText(route)}})},
            moverLooks("cityart:" + kind, false));
        // Read after the swap above, so the position and the route use the same ring.
        auto [sx, sy] = ring[size_t(start)];
        car["position"] = cellPoint(sx + 0.5f, sy + 0.5f);
        car["position"][2] = 0;
        list.push_back(std::move(car));
    }
    // Walkers go up and down a stretch of road with a torch.
    for (int n = 0; n < 80; ++n) {
        const bool alongX = n % 2 == 0;
        // The line is a multiple of 8 and therefore a road. The start is at most 37 and the length
        // at most 8, so a walk ends at cell 45 or before and stays on the grid.
        const int line = rng.below(kSide / kBlock) * kBlock, from = rng.below(kSide - 10), len = 3 + rng.below(6);
        std::pair<int, int> a = alongX ? std::pair{from, line} : std::pair{line, from};
        std::pair<int, int> b = alongX ? std::pair{from + len, line} : std::pair{line, from + len};
        const std::string name = "Walker_" + std::to_string(n + 1);
        json looks = moverLooks("cityart:walker", true);
        // A direct child of the walker beside its looks, not inside one, so it does not depend on
        // which look is active. The effectObj path below has to match this name.
        looks.push_back(sprite("Torch", "cityart:torch", {0, 0, -0.002f}));
        // The walker stands at a, so its route goes to b first and then back to a.
        json walker = object(name,
                             {component("NpcMoveCtrl", {{"moveSpeed", 0.45f},
                                                        {"rangeSpeedArea", 0.1f},
                                                        {"stateList", states},
                                                        {"turnList", turns},
                                                        {"effectObj", {{"ref", "City/Movers/" + name + "/Torch"}}}}),
                              component("CityRoute", {{"route", routeText({b, a})}})},
                             looks);
        walker["position"] = cellPoint(a.first + 0.5f, a.second + 0.5f);
        walker["position"][2] = 0;
        list.push_back(std::move(walker));
    }
    return list;
}

// Anchors at opposite corners with no extra size make the element fill its parent, whatever the
// screen size.
json fullRect() {
    return component(
        "Engine.UI.RectTransform",
        {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"sizeDelta", {0, 0}}, {"anchoredPosition", {0, 0}}});
}

// The particle limit should stay above rate times the lifetime of 9 seconds, or the snowfall is
// cut short: SnowLittle needs 630 of its 800 and SnowBig 2340 of its 2600.
json emitter(const std::string& name, float rate, float speed, float size, int max, int seed) {
    json o = object(name, {component("Engine.ParticleEmitter", {{"rate", rate},
                                                                {"lifetime", 9},
                                                                {"speed", speed},
                                                                {"size", size},
                                                                {"spread", 24},
                                                                {"direction", {-0.3f, -1, 0}},
                                                                {"gravity", {0, -0.15f, 0}},
                                                                {"shapeSize", {40, 56}},
                                                                {"maxParticles", max},
                                                                {"seed", seed},
                                                                {"startColor", "#ffffffee"},
                                                                {"endColor", "#f4f8ff60"}}),
                           component("CitySprite", {{"sprite", "cityart:flake"}})});
    // Relative to the camera, which is at Z = -500, so the flakes are at -20: in front of the
    // city, whose depths stay within about 3 of zero, and of the night shade at -10.
    o["position"] = {0, 6, 480};
    // Both emitters start off; the ScreenEffect component in cityTemplate holds refs to them.
    o["active"] = false;
    return o;
}

}  // namespace

json cityTemplate() {
    // The origin cell of each of the 36 blocks as "x,y" text, pond and plaza blocks included.
    json heatBlocks = json::array();
    for (int y = 0; y < kSide; y += kBlock)
        for (int x = 0; x < kSide; x += kBlock) heatBlocks.push_back(std::to_string(x) + "," + std::to_string(y));
    json camera = object(
        "MainCamera",
        {component("Engine.Camera", {{"orthographic", true}, {"orthographicSize", 13}, {"backgroundColor", "#b8c6d8"}}),
         component("GameWork.MainCameraCtrl"), component("ScreenRain", {{"blend", 0.9f}, {"moreRainAmount", 1.2f}})},
        {emitter("SnowLittle", 70, 1.4f, 0.26f, 800, 11), emitter("SnowBig", 260, 2.4f, 0.34f, 2600, 12), [] {
             json shade = sprite("NightShade", "uiart:white", {0, 0, 490}, "#00000000");
             return shade;
         }()});
    camera["tag"] = "MainCamera";
    // Centred on the grid: 63.7 is the X that cellPoint gives for (24, 24), where Y is 0. The
    // distance of 500 leaves room for the snow and the shade between camera and city.
    camera["position"] = {63.7f, 0, -500};

    json ground = object("Ground", {component("CityGround", {{"tiles", tiles()},
                                                             {"tileSprites",
                                                              {"cityart:tile_snow", "cityart:tile_road",
                                                               "cityart:tile_ice", "cityart:tile_plaza"}}})});
    // Far behind everything else, so the ground never covers buildings, movers or the heat map.
    ground["position"] = {0, 0, 50};

    json heatRoot = object("HeatPicRoot");
    // Between the ground at 50 and the buildings near 0, so heat colours lie over the tiles but
    // under the houses.
    heatRoot["position"] = {0, 0, 10};
    json heat = object("HeatMap",
                       {component("GameWork.HeatEnergyPicture",
                                  {{"go_HeatPicRoot", {{"ref", "City/HeatMap/HeatPicRoot"}}},
                                   {"NodeColors", {"#ff4a2ed0", "#ff9a3cc0", "#f6df7ab0", "#5f8fd8a0"}},
                                   {"buildingColors", {"#ff8a70ff", "#ffc080ff", "#fff0b0ff", "#90b4ffff"}}})},
                       {heatRoot});

    json nightColors = {"#00000000", "#ffd0901a", "#00000000", "#ff905030",
                        "#2a3a7070", "#0a1236c0", "#101a40b0", "#50507040"};
    // The refs are full paths from the City root, so they depend on the names given to the UI
    // images, the camera's emitters and this object itself, which holds both components.
    json weather = object(
        "Weather", {component("WeatherState", {{"DayState", 1},
                                               {"FogLevel", 0},
                                               {"changeSpeed", 2},
                                               {"imageNight", {{"ref", "City/UI/Night"}}},
                                               {"ScreenEffect", {{"ref", "City/Weather"}}},
                                               {"imageNightColor", nightColors}}),
                    component("ScreenEffect", {{"iceImage", {{"ref", "City/UI/Ice"}}},
                                               {"fogImage", {{"ref", "City/UI/Fog"}}},
                                               {"snowBig", {{"ref", "City/MainCamera/SnowBig"}}},
                                               {"snowLittle", {{"ref", "City/MainCamera/SnowLittle"}}},
                                               {"iceChangeSpeed", 1.5f},
                                               {"fogChangeSpeed", 1.2f},
                                               {"fogLevel", 0},
                                               {"IceLevelPrarms", {"0", "0", "0.4", "0.4", "0.7", "0.6", "1", "0.85"}},
                                               {"FogLevelPrarms", {"0", "0.06", "0.16", "0.3"}}})});

    // Night and Fog start fully transparent. The three full-screen images turn raycastTarget off,
    // as they would otherwise take pointer hits over the whole screen. The two prefab names must
    // match those barTemplate gives its objects.
    json ui = object(
        "UI", {component("Engine.UI.Canvas")},
        {object("Night",
                {fullRect(), component("Engine.UI.Image", {{"color", "#00000000"}, {"raycastTarget", false}})}),
         object("Fog", {fullRect(), component("Engine.UI.Image", {{"color", "#f2f6fa00"}, {"raycastTarget", false}})}),
         object("Ice", {fullRect(), component("Engine.UI.Image", {{"color", "#ffffffff"}, {"raycastTarget", false}}),
                        component("CitySprite", {{"sprite", "uiart:frost"}, {"shader", "Custom/ScreenIce"}})}),
         object("Progress", {fullRect(), component("BuildingTopProgressCtrl",
                                                   {{"prefeabProcess1", "cityprefab:TopProcess1"},
                                                    {"prefeabProcess2", "cityprefab:TopProcess2"},
                                                    {"resTypeSprites",
                                                     {"uiart:icon_coal", "uiart:icon_wood", "uiart:icon_food"}}})})});

    json lights = object("Lights", {component("LightAndSnowEffectCtrl", {{"ChangeLightTime", 2}})});
    // These group names are the second step of the ref paths built above, such as
    // City/Movers/Walker_1/Torch, so they cannot be renamed alone.
    return object(
        "City", {component("CityMap", {{"heatBlocks", heatBlocks}})},
        {camera, ground, heat, object("Buildings", json::array(), buildings()), object("Lamps", json::array(), lamps()),
         object("Movers", json::array(), movers()), lights, weather, ui});
}

// Expects 1 or 2 bars. Positions, height and object name are worked out for those two cases only.
json barTemplate(int bars) {
    auto rect = [](float x, float y, float w, float h) {
        return component("Engine.UI.RectTransform", {{"anchorMin", {0.5f, 0.5f}},
                                                     {"anchorMax", {0.5f, 0.5f}},
                                                     {"sizeDelta", {w, h}},
                                                     {"anchoredPosition", {x, y}}});
    };
    auto image = [](const std::string& art, json extra = json::object()) {
        // extra is a copy, so adding to it leaves the caller's fields untouched. Bars and icons
        // ignore the pointer.
        extra["raycastTarget"] = false;
        return json::array({component("Engine.UI.Image", extra), component("CitySprite", {{"sprite", art}})});
    };
    json children = json::array();
    json icons = json::array(), values = json::array();
    for (int i = 0; i < bars; ++i) {
        // Two bars sit 22 apart, the height of an icon, so together they span 44 of the widget's
        // 46; a single bar takes 22 of 24.
        const float y = bars == 1 ? 0 : (i == 0 ? 11 : -11);
        // A single bar's parts have plain names such as Fill, while two bars use Fill1 and Fill2.
        const std::string n = bars == 1 ? "" : std::to_string(i + 1);
        // Puts the rectangle ahead of the image components, the same order fullRect() has in the
        // city's UI.
        auto with = [](json comps, json rt) {
            comps.insert(comps.begin(), std::move(rt));
            return comps;
        };
        children.push_back(object("Back" + n, with(image("uiart:bar_back"), rect(6, y, 84, 18))));
        // Shares its centre with the back plate and is smaller, leaving a rim of 6 at each end and
        // 4.5 above and below. It starts empty.
        children.push_back(
            object("Fill" + n, with(image("uiart:bar_fill", {{"type", 3}, {"fillAmount", 0}}), rect(6, y, 72, 9))));
        children.push_back(object("Icon" + n, with(image("uiart:icon_coal"), rect(-44, y, 22, 22))));
        // Child names, not paths. Entry i of both lists belongs to the same bar, so they must be
        // filled together.
        icons.push_back("Icon" + n);
        values.push_back("Fill" + n);
    }
    const std::string name = bars == 1 ? "TopProcess1" : "TopProcess2";
    // The pivot is the middle of the bottom edge, so the taller two-bar widget grows upwards from
    // the same anchor point.
    return object(name,
                  {component("Engine.UI.RectTransform", {{"anchorMin", {0, 0}},
                                                         {"anchorMax", {0, 0}},
                                                         {"pivot", {0.5f, 0}},
                                                         {"sizeDelta", {112, bars == 1 ? 24 : 46}},
                                                         {"anchoredPosition", {0, 0}}}),
                   component("TopProcess", {{"icons", icons}, {"values", values}})},
                  children);
}

}  // namespace cityart
