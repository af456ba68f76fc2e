#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

namespace engine {

float Time::deltaTime() { return Engine::current().time().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(Engine::current().time().time); }
float Time::unscaledTime() { return static_cast<float>(Engine::current().time().unscaledTime); }
float Time::timeScale() { return Engine::current().time().timeScale; }
void Time::setTimeScale(float scale) {
    if (!(scale >= 0 && scale <= 100)) {
        Log::warning("Time.timeScale is out of range. Needs to be between 0 and 100.");
        scale = std::isnan(scale) ? 1.0f : std::clamp(scale, 0.0f, 100.0f);
    }
    Engine::current().setTimeScale(scale);
}
int64_t Time::frameCount() { return Engine::current().time().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::current().realtimeSinceStartup()); }

}  // namespace engine
