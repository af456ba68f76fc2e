#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace engine {

float Time::deltaTime() { return Engine::current().time().deltaTime; }
float Time::unscaledDeltaTime() { return Engine::current().time().unscaledDeltaTime; }
float Time::time() { return static_cast<float>(Engine::current().time().time); }
float Time::unscaledTime() { return static_cast<float>(Engine::current().time().unscaledTime); }
float Time::timeScale() { return Engine::current().time().timeScale; }
void Time::setTimeScale(float scale) { Engine::current().setTimeScale(scale); }
int64_t Time::frameCount() { return Engine::current().time().frameCount; }
float Time::realtimeSinceStartup() { return static_cast<float>(Engine::current().realtimeSinceStartup()); }

}  // namespace engine
