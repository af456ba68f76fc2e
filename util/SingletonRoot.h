// The root scene object of every manager, "_SingletonRoot"; it survives
// scene loads, so the managers parented under it do too.
#pragma once

#include "engine/core/GameObject.h"

namespace GameWork {

class SingletonRoot {
public:
    static engine::GameObject* GetSingletonRootObj();
};

}  // namespace GameWork
