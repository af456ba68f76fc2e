// The main-thread face of the game-server connection.
#pragma once

#include "startup/BaseManager.h"

namespace GameWork {

class NetworkManager : public BaseManager<NetworkManager> {
public:
    static void bindMembers(engine::ClassBinder<NetworkManager>& b);
};

}  // namespace GameWork
