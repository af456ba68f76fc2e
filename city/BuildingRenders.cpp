/*
 * Switches a building's snow and light sprites either at once or as a fade. SetSnowState records
 * the wanted state and, for a fade, restarts the clock that Step then turns into alpha values.
 */
#include "city/BuildingRenders.h"

#include <algorithm>

using engine::Color;

namespace {
void setColor(const engine::Handle<engine::SpriteRenderer>& r, Color c) {
    if (r) r->color = c;
}
}  // namespace

void BuildingRenders::SetSnowState(bool value, bool _isProcess) {
    // Done before the early return, so repeating the current state still sets the light's enabled
    // flag.
    if (lightRender) lightRender->setEnabled(!value);
    if (value == isSnow) return;
    isSnow = value;
    isProcess = _isProcess;
    if (!value) setColor(lightRender, {1, 1, 1, 0});
    if (isProcess) {
        animTime = 0;
        return;
    }
    setColor(lightRender, {1, 1, 1, value ? 0.0f : 1.0f});
    setColor(snowRender, {1, 1, 1, value ? 1.0f : 0.0f});
}

void BuildingRenders::Step(float dt) {
    if (!isProcess) return;
    animTime += dt;
    if (isSnow) {
        // Alpha gains 0.25 a second: 0.25 after 1 s, 1 after 4 s, then clamped.
        snowAlpha = std::clamp(animTime * 0.25f, 0.0f, 1.0f);
    } else {
        snowAlpha = std::clamp(1 - animTime * 0.25f, 0.0f, 1.0f);
        if (animTime < changeTime) {
            lightAlpha = std::clamp(animTime * 0.25f, 0.0f, 1.0f);
            setColor(lightRender, {1, 1, 1, lightAlpha});
        }
    }
    setColor(snowRender, {1, 1, 1, snowAlpha});
}
