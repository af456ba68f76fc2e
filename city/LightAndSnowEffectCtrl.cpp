/*
 * Runs every light from one fade clock: SetDay restarts it, and Update turns the elapsed share
 * into a single alpha for the active lights. Night switches the lights on at once and lets them
 * brighten; day lets them dim, and a delayed CloseLight then switches them off. Road and building
 * lights share one list, while a record per building holds the sprites for its snow, which Update
 * steps after the lights.
 */
#include "city/LightAndSnowEffectCtrl.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

void LightAndSnowEffectCtrl::Update() {
    const float dt = engine::Time::deltaTime();
    time += dt;
    // With ChangeLightTime 4 and time 1 the ratio is 0.25, so f is 0.75 by day and 0.25 by night.
    // A zero or negative duration counts as a finished fade and avoids the division.
    const float ratio = ChangeLightTime > 0 ? time / ChangeLightTime : 1.0f;
    const float f = IsDay ? std::clamp(1 - ratio, 0.0f, 1.0f) : std::clamp(ratio, 0.0f, 1.0f);
    // Walks from the back, so erasing a dead handle shifts only entries already visited.
    for (size_t i = lightList.size(); i-- > 0;) {
        auto* light = lightList[i].get();
        if (!light) {
            lightList.erase(lightList.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (light->gameObject()->activeSelf()) light->color.a = f;
    }
    // After the day/night fade, so a melting building's light shows the melt.
    for (auto& [bid, record] : buildRenderMap) record.Step(dt);
}

void LightAndSnowEffectCtrl::setLightsActive(bool active) {
    for (auto& light : lightList)
        if (light) light->gameObject()->SetActive(active);
}

void LightAndSnowEffectCtrl::SetDay(bool _IsDay) {
    time = 0;
    IsDay = _IsDay;
    if (IsDay) {
        // Each switch to day schedules its own hide; a second one does not move the first.
        Invoke("CloseLight", ChangeLightTime);
    } else {
        // A hide still pending from a short day would darken the night.
        CancelInvoke("CloseLight");
        // Update skips inactive lights, so they must be on for the night fade to reach them.
        setLightsActive(true);
    }
}

void LightAndSnowEffectCtrl::CloseLight() { setLightsActive(false); }

// Null and already listed lights are dropped, so the list holds each light once.
void LightAndSnowEffectCtrl::AddRoadLight(engine::Handle<engine::SpriteRenderer> light) {
    if (!light) return;
    if (std::find(lightList.begin(), lightList.end(), light) == lightList.end()) lightList.push_back(light);
}

void LightAndSnowEffectCtrl::AddBuildRenders(int bid, engine::Handle<engine::SpriteRenderer> light,
                                             engine::Handle<engine::SpriteRenderer> snow) {
    auto it = buildRenderMap.find(bid);
    if (it == buildRenderMap.end()) {
        AddRoadLight(light);
        it = buildRenderMap.emplace(bid, BuildingRenders{}).first;
    }
    it->second.lightRender = light;
    it->second.snowRender = snow;
}

void LightAndSnowEffectCtrl::SetBuildingSnow(int bid, bool isSnow, bool isProcess) {
    auto it = buildRenderMap.find(bid);
    if (it != buildRenderMap.end()) it->second.SetSnowState(isSnow, isProcess);
}

// The pointer leads into the map, whose entries stay in place when others are added; null means an
// unregistered building.
const BuildingRenders* LightAndSnowEffectCtrl::buildingAt(int bid) const {
    auto it = buildRenderMap.find(bid);
    return it == buildRenderMap.end() ? nullptr : &it->second;
}

void LightAndSnowEffectCtrl::bindMembers(engine::ClassBinder<LightAndSnowEffectCtrl>& b) {
    b.field("ChangeLightTime", &LightAndSnowEffectCtrl::ChangeLightTime)
        .doc("Seconds over which lights fade on or off.")
        .method("AddRoadLight", &LightAndSnowEffectCtrl::AddRoadLight)
        .args("light")
        .doc("Adds a road light that follows day and night.")
        .method("AddBuildRenders", &LightAndSnowEffectCtrl::AddBuildRenders)
        .args("bid", "light", "snow")
        .doc("Adds the light and snow sprites of building bid.")
        .method("SetBuildingSnow", &LightAndSnowEffectCtrl::SetBuildingSnow)
        .args("bID", "snow", "fade")
        .doc("Shows or hides the snow of building bID, fading when fade.")
        .method("SetDay", &LightAndSnowEffectCtrl::SetDay)
        .args("isDay")
        .doc("Day (lights off) or night (lights on).")
        .method("CloseLight", &LightAndSnowEffectCtrl::CloseLight)
        .doc("Switches every light off at once.");
}

NH_REGISTER_CLASS(LightAndSnowEffectCtrl, "LightAndSnowEffectCtrl", engine::Behaviour);
