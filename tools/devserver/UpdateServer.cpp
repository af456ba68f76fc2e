#include "tools/devserver/UpdateServer.h"

#include <cstdio>

namespace devserver {
int runUpdateServer(int, char**) {
    std::fprintf(stderr, "norhaven-devserver: the update mode is not built yet\n");
    return 2;
}
}  // namespace devserver
