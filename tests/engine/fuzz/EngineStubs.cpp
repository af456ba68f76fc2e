// The bundle reader's few ties to the engine instance, for the fuzz target
// alone: the fuzzer builds the assets folder without the rest of the engine.
// No engine runs there, so object templates cannot be instantiated.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Engine* Engine::currentOrNull() { return nullptr; }
void Engine::addRunResetHook(std::function<void()>) {}
std::vector<GameObject*> Engine::instantiateSceneData(const nlohmann::json&, Transform*) { return {}; }
// Templates register with the class registry; no scene objects exist here.
std::vector<Component*> GameObject::components() const { return {}; }

}  // namespace engine
