// Targets of the ice overlay for one ice level.
#pragma once

class IceEffectLevelData {
public:
    float refraction = 0.5f;
    float alpha = 0.5f;
};
