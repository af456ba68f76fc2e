// The download workers' manager.
#pragma once

#include "startup/BaseManager.h"

namespace GameWork {

class ThreadManager : public BaseManager<ThreadManager> {
public:
    // Stops every download worker but the first.
    void CloseOhterTheard() {}

    static void bindMembers(engine::ClassBinder<ThreadManager>& b);
};

}  // namespace GameWork
