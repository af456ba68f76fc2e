// The dev game server beside the benchmark executable, on a free loopback
// port, with the given options after "game"; ends with the benchmark.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace benchreport {

class GameServer {
public:
    explicit GameServer(const std::vector<std::string>& options) {
        const std::string exe =
            (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "norhaven-devserver").string();
        std::vector<std::string> args{exe, "game", "--port", "0", "--exit-with-parent"};
        args.insert(args.end(), options.begin(), options.end());
        const auto line = process_.start(args) ? process_.readLine(std::chrono::seconds(10)) : std::nullopt;
        if (!line || line->rfind("listening 127.0.0.1:", 0) != 0) {
            std::fprintf(stderr, "cannot start %s\n", exe.c_str());
            std::exit(1);
        }
        port_ = std::stoi(line->substr(line->rfind(':') + 1));
    }
    int port() const { return port_; }

private:
    testsupport::ChildProcess process_;
    int port_ = 0;
};

}  // namespace benchreport
