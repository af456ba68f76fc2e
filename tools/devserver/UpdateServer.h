#pragma once

namespace devserver {
// Runs the update server mode; argv[0] is the mode name. Returns the exit code.
int runUpdateServer(int argc, char** argv);
}
