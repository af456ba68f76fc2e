// norhaven-devserver's update mode as a child process on a free loopback
// port, with fault options, for the update pipeline's failure paths.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

namespace testsupport {

class DevServerProcess {
public:
    // extra: fault options, e.g. {"--fault-first", "2", "--fault", "corrupt,truncate"}.
    bool start(const std::string& root, const std::vector<std::string>& extra = {});
    void stop() { process_.stop(); }
    ~DevServerProcess() { stop(); }

    int port() const { return port_; }
    std::string baseUrl() const;
    // Requests whose path contains fragment, with their answer ("200 corrupt", "500 500", ...).
    std::vector<std::string> requests(const std::string& fragment) const;
    int requestCount(const std::string& fragment) const { return static_cast<int>(requests(fragment).size()); }
    // Body bytes sent for such requests, cut-off ones included.
    uint64_t bytesServed(const std::string& fragment) const;
    std::string requestLog() const { return readFile(dir_ / "requests.log"); }
    // The Range header of each such request ("bytes=N-"), "-" for none.
    std::vector<std::string> ranges(const std::string& fragment) const;

private:
    TempDir dir_;
    ChildProcess process_;
    int port_ = 0;
};

// Paths of the built tools and player.
std::string packTool();
std::string devServerTool();
std::string playerBinary();
// The player on dir's app/, data/, config.json and player.log, on wifi, with
// more options after these.
std::vector<std::string> playerArgs(const std::filesystem::path& dir, const std::vector<std::string>& more);

}  // namespace testsupport
