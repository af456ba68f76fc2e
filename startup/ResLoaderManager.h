// The resource updater. Its progress fields are read every frame by the update screen.
#pragma once

#include "startup/BaseManager.h"

namespace GameWork {

class ResLoaderManager : public BaseManager<ResLoaderManager> {
public:
    bool isLoading = false;
    float downLoadSize = 0;
    int loadProcess = 100;

    static void bindMembers(engine::ClassBinder<ResLoaderManager>& b);
};

}  // namespace GameWork
