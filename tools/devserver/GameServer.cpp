#include "tools/devserver/GameServer.h"

#include <cstdio>

namespace devserver {
int runGameServer(int, char**) {
    std::fprintf(stderr, "norhaven-devserver: the game mode is not built yet\n");
    return 2;
}
}  // namespace devserver
