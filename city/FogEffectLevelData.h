// Target opacity of the fog overlay for one fog level.
#pragma once

class FogEffectLevelData {
public:
    float alpha = 0.5f;
};
