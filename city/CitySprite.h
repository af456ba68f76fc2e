// Gives the sprite renderer, particle emitter or UI image on its object the
// sprite named in scene data as "bundle:asset" (loaded through the bundle
// manager), and optionally a material of a shader found by name. This is how
// object templates in bundles name their art. Does nothing per frame.
#pragma once

#include <string>

#include "engine/core/Component.h"

class CitySprite : public engine::Behaviour {
public:
    std::string sprite;  // "bundle:asset"
    std::string shader;  // "" keeps the renderer's material

    // Loads and hands out the sprite now (Awake does it once).
    void Apply();

    static void bindMembers(engine::ClassBinder<CitySprite>& b);

protected:
    void Awake() override { Apply(); }
};
