// Starts norhaven-devserver in game mode on a free loopback port for one
// test and stops it afterwards.
#pragma once

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/EngineFixture.h"

extern char** environ;

namespace testsupport {

class DevGameServer {
public:
    explicit DevGameServer(std::vector<std::string> options) {
        std::vector<std::string> args{binaryDir() + "/bin/norhaven-devserver", "game", "--port", "0", "--exit-with-parent"};
        args.insert(args.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);

        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (rc != 0) {
            ::close(out[0]);
            throw std::runtime_error("cannot start " + args[0]);
        }
        // The first line names the port: "listening 127.0.0.1:PORT".
        std::string line;
        char c;
        while (::read(out[0], &c, 1) == 1 && c != '\n') line += c;
        ::close(out[0]);
        const auto colon = line.rfind(':');
        if (line.rfind("listening ", 0) != 0 || colon == std::string::npos) {
            stop();
            throw std::runtime_error("game server did not start: " + line);
        }
        port_ = std::stoi(line.substr(colon + 1));
    }
    ~DevGameServer() { stop(); }
    DevGameServer(const DevGameServer&) = delete;
    DevGameServer& operator=(const DevGameServer&) = delete;

    int port() const { return port_; }

private:
    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
