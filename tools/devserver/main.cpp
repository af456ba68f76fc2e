// norhaven-devserver MODE ...: one tool, one mode per server kind.
#include <cstdio>
#include <cstring>

#include "tools/devserver/GameServer.h"
#include "tools/devserver/UpdateServer.h"

// Picks a mode from the first argument and passes argv on moved by one, so the mode finds its own
// name in argv[0]. Help prints to stdout and returns 0; a missing or unknown mode prints to stderr
// and returns 2.
int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "update") == 0) return devserver::runUpdateServer(argc - 1, argv + 1);
    if (argc >= 2 && std::strcmp(argv[1], "game") == 0) return devserver::runGameServer(argc - 1, argv + 1);
    const bool help = argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0);
    std::fprintf(help ? stdout : stderr,
                 "usage: norhaven-devserver update DIR --port P [fault options]\n"
                 "       norhaven-devserver game --port P [mode options]\n"
                 "Run a mode with --help for its options.\n");
    return help ? 0 : 2;
}
