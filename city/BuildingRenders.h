// The snow and light sprites of one building and its snow change: a faded
// change runs over four seconds, the light comes back as the snow melts.
#pragma once

#include "engine/core/Handle.h"
#include "engine/render/SpriteRenderer.h"

class BuildingRenders {
public:
    engine::Handle<engine::SpriteRenderer> lightRender;
    engine::Handle<engine::SpriteRenderer> snowRender;
    bool isSnow = false;

    void SetSnowState(bool value, bool _isProcess);
    // One frame of a faded change.
    void Step(float dt);

    float snowAlphaValue() const { return snowAlpha; }
    float lightAlphaValue() const { return lightAlpha; }

private:
    static constexpr float changeTime = 4.0f;
    float lightAlpha = 0;
    float snowAlpha = 0;
    float animTime = 4.0f;
    bool isProcess = false;
};
