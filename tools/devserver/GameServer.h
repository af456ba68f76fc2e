#pragma once

namespace devserver {
// Runs the game server mode; argv[0] is the mode name. Returns the exit code.
int runGameServer(int argc, char** argv);
}
