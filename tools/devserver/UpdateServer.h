// The update mode of norhaven-devserver ("update DIR --port P [faults]").
#pragma once

#include <CLI/CLI.hpp>

namespace devserver {
// Adds the "update" subcommand and its options to app.
CLI::App* addUpdateCommand(CLI::App& app);
// Serves once the subcommand was parsed; returns the exit code.
int runUpdateServer(const CLI::App& command);
}  // namespace devserver
