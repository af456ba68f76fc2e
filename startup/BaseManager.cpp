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

}  // namespace GameWork
