// Starts norhaven-devserver in game mode on a free loopback port for one
// test and stops it afterwards.
#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/DevServerProcess.h"

namespace testsupport {

class DevGameServer {
public:
    explicit DevGameServer(const std::vector<std::string>& options) {
        std::vector<std::string> args{devServerTool(), "game", "--port", "0", "--exit-with-parent"};
        args.insert(args.end(), options.begin(), options.end());
        if (!process_.start(args)) throw std::runtime_error("cannot start " + args[0]);
        // The first line names the port: "listening 127.0.0.1:PORT".
        const auto line = process_.readLine(std::chrono::seconds(10));
        if (!line || line->rfind("listening 127.0.0.1:", 0) != 0)
            throw std::runtime_error("game server did not start: " + line.value_or("(no output)"));
        port_ = std::stoi(line->substr(line->rfind(':') + 1));
    }

    int port() const { return port_; }

private:
    ChildProcess process_;
    int port_ = 0;
};

}  // namespace testsupport
