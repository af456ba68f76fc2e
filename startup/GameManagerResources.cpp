// Resources before the hot-fix load: first-run extraction, the version
// check and the resource update.
#include "startup/GameManager.h"

namespace GameWork {

void GameManager::CheckExtractResource() {
    // Extraction and the version check come with the update pipeline; until
    // then the packaged resources count as ready.
    OnResourceInited();
}

bool GameManager::IsForcePakage() { return false; }

engine::FrameTask GameManager::OnExtractResource() { co_return; }

void GameManager::StartCheckAppVersion() { OnResourceInited(); }

engine::FrameTask GameManager::DownloadAppForce() { co_return; }

void GameManager::OnLoadAppForce(const std::string&) {}

void GameManager::CheckAppVersion(const std::string&) {}

void GameManager::StartUpdateRes() { OnResourceInited(); }

}  // namespace GameWork
