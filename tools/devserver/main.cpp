// norhaven-devserver MODE ...: one tool, one subcommand per server kind,
// each with its own --help.
#include "app/cli/CommandLine.h"
#include "tools/devserver/GameServer.h"
#include "tools/devserver/UpdateServer.h"

int main(int argc, char** argv) {
    CLI::App app("", "norhaven-devserver");
    cli::setUp(app, "Local update server and game server for development and tests, on 127.0.0.1.");
    app.require_subcommand(1);
    CLI::App* update = devserver::addUpdateCommand(app);
    CLI::App* game = devserver::addGameCommand(app);
    if (auto exit = cli::parse(app, argc, argv)) return *exit;
    if (update->parsed()) return devserver::runUpdateServer(*update);
    return devserver::runGameServer(*game);
}
