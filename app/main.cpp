// norhaven: the player executable.
#include <cstdio>

#include "app/Player.h"
#include "app/PlayerOptions.h"

// Parses the command line, adds the settings file to the same options and hands them to the
// player, whose run() gives the exit code.
int main(int argc, char** argv) {
    auto parsed = player::parseCommandLine(argc, argv);
    if (!parsed.options) return parsed.exitCode;
    std::string error;
    if (!player::loadConfig(*parsed.options, error)) {
        std::fprintf(stderr, "norhaven: %s\n", error.c_str());
        return 2;
    }
    return player::Player(std::move(*parsed.options)).run();
}
