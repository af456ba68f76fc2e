// Eases the full-screen ice overlay (its material's "_RefractionIntensity"
// and "_Aplha") and the fog overlay towards the targets of the current
// levels, and switches between the light and heavy snow emitters.
#pragma once

#include <vector>

#include "city/FogEffectLevelData.h"
#include "city/IceEffectLevelData.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Material.h"
#include "engine/ui/UIImage.h"

class ScreenEffect : public engine::Behaviour {
public:
    engine::Handle<engine::UIImage> iceImage;
    engine::Handle<engine::UIImage> fogImage;
    engine::Handle<engine::GameObject> snowBig;
    engine::Handle<engine::GameObject> snowLittle;
    float iceChangeSpeed = 1.0f;
    float fogChangeSpeed = 1.0f;
    IceEffectLevelData IceLevelPrarms[4];
    FogEffectLevelData FogLevelPrarms[4];
    int iceLevel = 0;
    int fogLevel = 1;
    int snowLevel = 0;

    void SetIceLevel(int _level) { iceLevel = _level; }
    void SetFogLevel(int _level) { fogLevel = _level; }
    void SetSnowParticleLevel(int _level) { snowLevel = _level; }

    const engine::MaterialPtr& material() const { return iceMaterial; }

    // Scene data gives the level targets as flat lists: refraction, alpha
    // per ice level; alpha per fog level.
    engine::StringList iceLevelsText() const;
    void setIceLevelsText(engine::StringList v);
    engine::StringList fogLevelsText() const;
    void setFogLevelsText(engine::StringList v);

    static void bindMembers(engine::ClassBinder<ScreenEffect>& b);

protected:
    void Start() override;
    void Update() override;

private:
    engine::MaterialPtr iceMaterial;
};
