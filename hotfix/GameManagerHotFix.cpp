// The hot-fix side of the game manager: loading the gameplay assembly,
// calling its entry and forwarding frames and the quit request to it.
#include "engine/platform/Application.h"
#include "startup/GameManager.h"
#include "startup/Util.h"

namespace GameWork {

engine::FrameTask GameManager::LoadHotFixAssembly() {
    // The script domain arrives with its own subsystem; nothing to load yet.
    Util::LogWarning("hot-fix loading is not available in this build");
    co_return;
}

void GameManager::InitializeScriptDomain() {}

void GameManager::OnHotFixLoaded() { initHotFix = false; }

void GameManager::Update() {}

void GameManager::LateUpdate() {}

void GameManager::ApplicationQuit() { engine::Application::Quit(); }

}  // namespace GameWork
