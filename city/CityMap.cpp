/*
 * Gives gameplay code one set of operations on the whole city and passes them on to the components
 * that do the work. wire looks up those components by child path once, sets up draw order and
 * registers the buildings, lamps and movers. Each bound operation calls it first, so it may be the
 * first thing asked of the city. After that an operation checks its id or range and forwards to
 * the heat map, lights, weather or progress bars, skipping parts that are absent. LateUpdate then
 * reapplies the state that other components may have changed during the frame.
 */
#include "city/CityMap.h"

#include <algorithm>

#include "city/BuildingTopProgressCtrl.h"
#include "city/CityBuilding.h"
#include "city/CityFields.h"
#include "city/HeatEnergyPicture.h"
#include "city/LightAndSnowEffectCtrl.h"
#include "city/MainCameraCtrl.h"
#include "city/NpcMoveCtrl.h"
#include "city/ScreenEffect.h"
#include "city/ScreenRain.h"
#include "city/WeatherState.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Shader.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UIImage.h"

using engine::Log;

namespace {

// Lights are drawn after the night shade, so they glow in the dark rather
// than being darkened with the rest of the city.
constexpr int kShadeQueue = 3010, kFlakeQueue = 3015, kLightQueue = 3020;

// Null when either the path or the component is missing; the path may have several levels, as in
// "MainCamera/NightShade".
template <class T>
T* componentAt(engine::Transform* root, const char* path) {
    engine::Transform* t = root->Find(path);
    return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// Ids 3 and 7 give "3,7"; an empty list gives an empty text.
std::string joined(const std::vector<int>& ids) {
    std::string out;
    for (int id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
    return out;
}

}  // namespace

// The flag is set before the work, so this runs once even if parts are missing. Buildings, lamps
// or movers added later are not picked up.
void CityMap::wire() {
    if (wired_) return;
    wired_ = true;
    engine::Transform* root = transform();
    heat_ = componentAt<GameWork::HeatEnergyPicture>(root, "HeatMap");
    lights_ = componentAt<LightAndSnowEffectCtrl>(root, "Lights");
    weatherState_ = componentAt<WeatherState>(root, "Weather");
    screenEffect_ = componentAt<ScreenEffect>(root, "Weather");
    camera_ = componentAt<engine::Camera>(root, "MainCamera");
    cameraCtrl_ = componentAt<GameWork::MainCameraCtrl>(root, "MainCamera");
    rain_ = componentAt<ScreenRain>(root, "MainCamera");
    nightShade_ = componentAt<engine::SpriteRenderer>(root, "MainCamera/NightShade");
    night_ = componentAt<engine::UIImage>(root, "UI/Night");
    progress_ = componentAt<BuildingTopProgressCtrl>(root, "UI/Progress");
    for (const char* part : {"HeatMap", "Lights", "Weather", "MainCamera", "UI/Progress"})
        if (!root->Find(part)) Log::warning(std::string("CityMap: the city has no \"") + part + "\"");

    // If the shader is not found, both materials stay null and the renderers keep the materials
    // they have.
    if (auto sprites = engine::Shader::Find("Sprites/Default")) {
        lightMaterial_ = std::make_shared<engine::Material>(sprites);
        lightMaterial_->setRenderQueue(kLightQueue);
        shadeMaterial_ = std::make_shared<engine::Material>(sprites);
        shadeMaterial_->setRenderQueue(kShadeQueue);
        // Flakes catch the street light: they stay bright over the night shade.
        auto flakes = std::make_shared<engine::Material>(sprites);
        flakes->setRenderQueue(kFlakeQueue);
        for (const char* path : {"MainCamera/SnowLittle", "MainCamera/SnowBig"})
            if (auto* e = componentAt<engine::ParticleEmitter>(root, path)) e->setSharedMaterial(flakes);
    }
    // The night overlay's colour is eased by WeatherState as usual; it is
    // drawn as the shade in the camera's world, under the lights.
    if (night_ && nightShade_) {
        // The image is only hidden. LateUpdate still reads its colour, so it must not be removed.
        night_->setEnabled(false);
        if (shadeMaterial_) nightShade_->setSharedMaterial(shadeMaterial_);
    }
    // Rain starts off. SetWeather calls wire before it sets the rain, so this cannot undo its
    // choice.
    if (rain_) rain_->setEnabled(false);

    if (heat_) {
        // A heat map that already has its thresholds keeps them; the three texts are used only
        // when its list is empty.
        if (heat_->bigCfgs.empty()) heat_->Init(bigCfg, littleCfg, engerCfg);
        for (const auto& text : heatBlocks) {
            engine::Vector2 p;
            // "8,16" adds the block whose first cell is (8, 16). A text that does not parse is
            // skipped and the others still count.
            if (CityFields::vector2FromText(text, p, "CityMap.heatBlocks")) heat_->AddBigNode(int(p.x), int(p.y));
        }
    }
    // Puts a renderer in the light queue, above the night shade and the flakes. Null renderers are
    // accepted, since not every building has a light.
    auto asLight = [this](engine::SpriteRenderer* r) {
        if (r && lightMaterial_) r->setSharedMaterial(lightMaterial_);
    };
    if (engine::Transform* list = root->Find("Buildings"))
        for (engine::Transform* t : list->children()) {
            auto* b = t->gameObject()->GetComponent<CityBuilding>();
            if (!b) continue;
            // Skipping the whole loop body keeps a second building with the same id from
            // overwriting the first one's heat data and lights.
            if (buildings_.count(b->bID)) {
                Log::warning("CityMap: building id " + std::to_string(b->bID) + " is used twice; the first is kept");
                continue;
            }
            buildings_[b->bID] = b;
            if (heat_) {
                // Heat level starts at 0 until SetHeatLevel reports another.
                heat_->SetHeatData(b->bID, b->typeID, b->pos_x, b->pos_y, 0, b->level, b->body());
                // Boilers start as working; SetBoilerWorking changes that later.
                if (b->typeID == 1) heat_->SetGuoluIsValid(b->bID, true);
            }
            asLight(b->light());
            // The pair is registered only when both renderers exist, so a building lacking either
            // one gets no snow change through lights_.
            if (lights_ && b->light() && b->snow()) lights_->AddBuildRenders(b->bID, b->light(), b->snow());
        }
    if (engine::Transform* lamps = root->Find("Lamps"))
        for (engine::Transform* t : lamps->children())
            if (auto* glow = componentAt<engine::SpriteRenderer>(t, "Light")) {
                asLight(glow);
                if (lights_) lights_->AddRoadLight(glow);
            }
    if (engine::Transform* movers = root->Find("Movers"))
        for (engine::Transform* t : movers->children())
            if (auto* npc = t->gameObject()->GetComponent<NpcMoveCtrl>(); npc && npc->effectObj)
                asLight(npc->effectObj->GetComponent<engine::SpriteRenderer>());
    // Comes last, so that the first result takes in the blocks, buildings and boilers registered
    // above.
    if (heat_) heat_->Refresh();
}

CityBuilding* CityMap::building(int bID) const {
    auto it = buildings_.find(bID);
    return it == buildings_.end() ? nullptr : it->second.get();
}

// Like building, but logs an unknown id together with the operation that asked for it.
CityBuilding* CityMap::known(int bID, const char* operation) const {
    CityBuilding* b = building(bID);
    if (!b) Log::warning(std::string("CityMap.") + operation + ": no building " + std::to_string(bID));
    return b;
}

// The lights switch through their own controller, while shade and colours follow from the day
// state.
void CityMap::SetDay(bool isDay) {
    wire();
    if (lights_) lights_->SetDay(isDay);
    SetDayState(isDay ? kDayState : kNightState);
}

void CityMap::SetDayState(int state) {
    wire();
    // A state outside the range is logged and the current time of day stays.
    if (state < 1 || state > 8) {
        Log::warning("CityMap.SetDayState: " + std::to_string(state) + " is not a time of day (1..8)");
        return;
    }
    if (weatherState_) weatherState_->DayState = state;
}

void CityMap::SetWeather(int weather) {
    wire();
    struct Levels {
        int snow, fog, ice;
        bool rain;
    };
    // Rows are indexed by the weather number, so their order is fixed. Weather 2 gives snow 2, fog
    // 2, ice 1 and no rain; weather 4 gives snow 0, fog 1, ice 3 and rain. A new weather needs
    // both a row here and a wider range check below.
    static constexpr Levels kLevels[] = {
        {0, 0, 0, false}, {1, 1, 0, false}, {2, 2, 1, false}, {0, 1, 0, true}, {0, 1, 3, true}};
    if (weather < Clear || weather > RainAndIce) {
        Log::warning("CityMap.SetWeather: unknown weather " + std::to_string(weather));
        return;
    }
    weather_ = weather;
    const Levels& l = kLevels[weather];
    // Every level is written each time, zeros included, so nothing of the previous weather remains
    // set.
    if (weatherState_) {
        weatherState_->SnowParticleLevel = l.snow;
        weatherState_->FogLevel = l.fog;
        weatherState_->ScreenIceLevel = l.ice;
    }
    if (rain_) rain_->setEnabled(l.rain);
}

void CityMap::SetHeatLevel(int bID, int heatLevel) {
    wire();
    CityBuilding* b = known(bID, "SetHeatLevel");
    // Sends the building's full heat record with the new level. Refresh is not called here;
    // RefreshHeat or opening the overlay does that, so several levels can be set first.
    if (b && heat_) heat_->SetHeatData(b->bID, b->typeID, b->pos_x, b->pos_y, heatLevel, b->level, b->body());
}

void CityMap::SetBoilerWorking(int bID, bool working) {
    wire();
    CityBuilding* b = known(bID, "SetBoilerWorking");
    if (!b) return;
    // The heat map, the smoke and the light are switched together to keep them in step; smoke and
    // light are optional.
    if (heat_) heat_->SetGuoluIsValid(bID, working);
    if (engine::GameObject* steam = b->child("Steam")) steam->SetActive(working);
    // This toggles the renderer, while construction toggles the whole child object, so neither
    // switch overwrites the other.
    if (engine::SpriteRenderer* light = b->light()) light->setEnabled(working);
}

void CityMap::RefreshHeat() {
    wire();
    if (heat_) heat_->Refresh();
}

void CityMap::ShowHeatMap(bool open) {
    wire();
    if (!heat_) return;
    // Remembered for LateUpdate, which opens the overlay again if its root was hidden in the
    // meantime.
    heatOpen_ = open;
    if (open) {
        // Recomputed before opening, so the overlay appears with current values.
        heat_->Refresh();
        heat_->Open();
    } else {
        heat_->Hide();
    }
}

void CityMap::SetProgress(int bID, int resType, int value, int maxValue, float costSpeed) {
    wire();
    if (!known(bID, "SetProgress") || !progress_) return;
    // The data must come first: it creates the bar, and SetPos ignores a building that has none.
    progress_->SetData1(bID, resType, value, maxValue, costSpeed);
    progress_->SetPos(bID, building(bID)->topPoint());
}

void CityMap::SetProgress2(int bID, int resType1, int value1, int max1, float cost1, int resType2, int value2, int max2,
                           float cost2) {
    wire();
    if (!known(bID, "SetProgress2") || !progress_) return;
    progress_->SetData2(bID, resType1, value1, max1, cost1, resType2, value2, max2, cost2);
    // The earlier check through known guarantees that building does not return null here.
    progress_->SetPos(bID, building(bID)->topPoint());
}

// The finished parts and the site are opposites: showing one hides the other. Missing children are
// skipped.
void CityMap::applyConstruction(CityBuilding& b, bool building) {
    for (const char* part : {"Body", "Light", "Snow"})
        if (engine::GameObject* go = b.child(part)) go->SetActive(!building);
    if (engine::GameObject* site = b.child("Site")) site->SetActive(building);
}

void CityMap::SetConstruction(int bID, bool building) {
    wire();
    CityBuilding* b = known(bID, "SetConstruction");
    if (!b) return;
    // Without a site child, hiding the finished parts would leave nothing on the cell, so the
    // request is refused.
    if (!b->child("Site")) {
        Log::warning("CityMap.SetConstruction: building " + std::to_string(bID) + " has no construction site");
        return;
    }
    // The set is what LateUpdate goes through every frame; taking the id out must accompany
    // showing the finished parts, or they would be hidden again.
    if (building) sites_.insert(bID);
    else sites_.erase(bID);
    applyConstruction(*b, building);
}

void CityMap::SetBuildingSnow(int bID, bool snow, bool fade) {
    wire();
    // Only the roof of this one building changes; the weather is left alone.
    if (known(bID, "SetBuildingSnow") && lights_) lights_->SetBuildingSnow(bID, snow, fade);
}

std::string CityMap::GetBuildingIds() {
    wire();  // asked for right after the template is made, before its Start
    std::vector<int> ids;
    for (auto& [id, b] : buildings_) ids.push_back(id);
    return joined(ids);
}

std::string CityMap::GetBoilerIds() {
    wire();
    std::vector<int> ids;
    for (auto& [id, b] : buildings_)
        if (b && b->typeID == 1) ids.push_back(id);
    return joined(ids);
}

std::string CityMap::GetBuildingCell(int bID) {
    wire();
    // Uses building rather than known, so asking about an unknown id returns an empty text without
    // a warning.
    CityBuilding* b = building(bID);
    return b ? std::to_string(b->pos_x) + "," + std::to_string(b->pos_y) : std::string();
}

void CityMap::LateUpdate() {
    // The heat map hides its markers before its first frame; an overlay
    // opened before that (right after instantiating) is shown again.
    if (heatOpen_ && heat_ && heat_->go_HeatPicRoot && !heat_->go_HeatPicRoot->activeSelf()) heat_->Open();
    // A switch to night turns every light on; sites keep theirs off.
    for (int bID : sites_)
        if (CityBuilding* b = building(bID)) applyConstruction(*b, true);
    if (night_ && nightShade_ && camera_) {
        // Copied each frame because the colour of the hidden image changes gradually.
        nightShade_->color = night_->color();
        if (nightShade_->sprite) {
            // Twice orthographicSize is the view height, so 2.2 leaves a margin. Size 5 and aspect
            // 0.5 give h 11 and w 5.5; a sprite of 1 by 2 units is then scaled by 5.5 in both
            // directions.
            const float h = camera_->orthographicSize * 2.2f, w = h * camera_->aspect();
            const engine::Vector2 size = nightShade_->sprite->bounds();
            nightShade_->transform()->setLocalScale({w / size.x, h / size.y, 1});
        }
    }
}

// Gameplay code calls the operations by these names, and args lists parameters in the order of the
// C++ signature, so both have to change together with the methods.
void CityMap::bindMembers(engine::ClassBinder<CityMap>& b) {
    b.field("bigCfg", &CityMap::bigCfg)
        .doc("Distance thresholds of large heat sources, as \"a;b;c\".")
        .field("littleCfg", &CityMap::littleCfg)
        .doc("Distance thresholds of small heat sources, as \"a;b;c\".")
        .field("engerCfg", &CityMap::engerCfg)
        .doc("The third configuration list of the heat map, as \"a;b;c\".")
        .field("heatBlocks", &CityMap::heatBlocks)
        .doc("The 8 x 8 blocks that get heat markers, as \"x,y\" of their first cells.")
        .method("SetDay", &CityMap::SetDay)
        .doc("Switches the city to day (true) or night (false).")
        .args("isDay")
        .method("SetDayState", &CityMap::SetDayState)
        .doc("Sets the time of day by state number (1 day, 6 night).")
        .args("state")
        .method("SetWeather", &CityMap::SetWeather)
        .doc("Sets the weather: 0 clear, 1 light snow, 2 heavy snow, 3 rain, 4 rain and ice.")
        .args("weather")
        .method("SetHeatLevel", &CityMap::SetHeatLevel)
        .doc("Sets the heat level of building bID; an unknown id is logged and ignored.")
        .args("bID", "heatLevel")
        .method("SetBoilerWorking", &CityMap::SetBoilerWorking)
        .doc("Turns boiler bID's heat and smoke on or off.")
        .args("bID", "working")
        .method("RefreshHeat", &CityMap::RefreshHeat)
        .doc("Recomputes the heat map from the buildings and boilers.")
        .method("ShowHeatMap", &CityMap::ShowHeatMap)
        .doc("Opens or closes the heat-map overlay.")
        .args("open")
        .method("SetProgress", &CityMap::SetProgress)
        .doc("Shows one progress bar above building bID: resource type, value of maxValue, and its cost speed.")
        .args("bID", "resType", "value", "maxValue", "costSpeed")
        .method("SetProgress2", &CityMap::SetProgress2)
        .doc("Shows two progress bars above building bID, one per resource.")
        .args("bID", "resType1", "value1", "max1", "cost1", "resType2", "value2", "max2", "cost2")
        .method("SetConstruction", &CityMap::SetConstruction)
        .doc("Shows building bID as a construction site (true) or as built (false).")
        .args("bID", "building")
        .method("SetBuildingSnow", &CityMap::SetBuildingSnow)
        .doc("Puts snow on building bID's roof or takes it off, faded when fade is true.")
        .args("bID", "snow", "fade")
        .method("GetBuildingIds", &CityMap::GetBuildingIds)
        .doc("The ids of every building of the city, comma-separated.")
        .method("GetBoilerIds", &CityMap::GetBoilerIds)
        .doc("The ids of the boilers (type 1), comma-separated.")
        .method("GetBuildingCell", &CityMap::GetBuildingCell)
        .doc("Building bID's cell as \"x,y\"; \"\" for an unknown id.")
        .args("bID");
}

NH_REGISTER_CLASS(CityMap, "CityMap", engine::Behaviour);
