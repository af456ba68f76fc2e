// Base of the managers: a singleton component with accessors to the others
// (each creates its manager on first use).
#pragma once

#include "util/SingletonBehaviour.h"

namespace GameWork {

class GameManager;
class ThreadManager;
class ResLoaderManager;
class NetworkManager;

GameManager* gameManagerInstance();
ThreadManager* threadManagerInstance();
ResLoaderManager* resLoaderManagerInstance();
NetworkManager* networkManagerInstance();

template <class T>
class BaseManager : public SingletonBehaviour<T> {
protected:
    GameManager* GameMgr() const { return gameManagerInstance(); }
    ThreadManager* ThreadMgr() const { return threadManagerInstance(); }
    ResLoaderManager* ResLoaderMgr() const { return resLoaderManagerInstance(); }
    NetworkManager* NetworkMgr() const { return networkManagerInstance(); }
};

}  // namespace GameWork
