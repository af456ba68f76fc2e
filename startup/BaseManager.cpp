#include "util/BaseManager.h"

#include "net/NetworkManager.h"
#include "startup/GameManager.h"
#include "startup/ResLoaderManager.h"
#include "startup/ThreadManager.h"

namespace GameWork {

GameManager* gameManagerInstance() { return GameManager::Instance(); }
ThreadManager* threadManagerInstance() { return ThreadManager::Instance(); }
ResLoaderManager* resLoaderManagerInstance() { return ResLoaderManager::Instance(); }
NetworkManager* networkManagerInstance() { return NetworkManager::Instance(); }

// net/ sits below the managers: the game manager's domain reaches it through this source.
namespace {
[[maybe_unused]] const bool domainSourceInstalled = [] {
    NetworkManager::SetScriptDomainSource([]() -> std::shared_ptr<script::ScriptDomain> {
        GameManager* game = GameManager::Instance();
        return game ? game->appdomain : nullptr;
    });
    return true;
}();
}  // namespace

}  // namespace GameWork
