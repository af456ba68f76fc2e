/*
 * Brings up the manager singletons one after another, GameManager first. A manager that needs a
 * later one during its own start can still reach it through the BaseManager accessors, which
 * create on first use.
 */
#include "startup/AppFacade.h"

#include "assets/ResourceManager.h"
#include "assets/SoundManager.h"
#include "net/NetworkManager.h"
#include "startup/GameManager.h"
#include "startup/ResLoaderManager.h"
#include "startup/ThreadManager.h"

namespace GameWork {

// Built on the first call; the language makes that initialisation thread-safe.
AppFacade* AppFacade::Instance() {
    static AppFacade instance;
    return &instance;
}

void AppFacade::StartUp() { InitFramework(); }

void AppFacade::InitFramework() {
    SingletonBehaviour<GameManager>::CreateInstane();
    SingletonBehaviour<ResLoaderManager>::CreateInstane();
    SingletonBehaviour<ThreadManager>::CreateInstane();
    SingletonBehaviour<NetworkManager>::CreateInstane();
    SingletonBehaviour<ResourceManager>::CreateInstane();
    SingletonBehaviour<SoundManager>::CreateInstane();
}

}  // namespace GameWork
