// Asset bundles for the hot-fix code.
#pragma once

#include "startup/BaseManager.h"

namespace GameWork {

class ResourceManager : public BaseManager<ResourceManager> {
public:
    static void bindMembers(engine::ClassBinder<ResourceManager>& b);
};

}  // namespace GameWork
