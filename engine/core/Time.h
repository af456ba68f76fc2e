// Frame time as the frame loop sees it (main thread).
#pragma once

#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;          // scaled seconds since start
    double unscaledTime = 0;  // unscaled seconds since start
    float deltaTime = 0;      // scaled duration of the current frame
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    int64_t frameCount = 0;  // frames begun so far
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float time();
    static float unscaledTime();
    static float timeScale();
    static void setTimeScale(float scale);
    static int64_t frameCount();
    // Wall-clock seconds since the engine started.
    static float realtimeSinceStartup();
};

}  // namespace engine
