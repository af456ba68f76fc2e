// The game mode of norhaven-devserver ("game --port P [modes]").
#pragma once

#include <CLI/CLI.hpp>

namespace devserver {
// Adds the "game" subcommand and its options to app.
CLI::App* addGameCommand(CLI::App& app);
// Serves once the subcommand was parsed; returns the exit code.
int runGameServer(const CLI::App& command);
}  // namespace devserver
