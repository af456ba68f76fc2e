// One of the HTTP servers the update tests run against, by name: "nginx",
// "lighttpd", "lighttpd_bare" (sending neither ETag nor Last-Modified),
// "apache" (each with a configuration of the test's own), "devserver" or
// "python" (python3 -m http.server, which answers every request whole).
// Each is started on loopback and stopped with this object.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class NginxServer;
class WebServerProcess;
class DevServerProcess;
class ChildProcess;

class MatrixServer {
public:
    static const std::vector<std::string>& Names();

    explicit MatrixServer(std::string name);
    ~MatrixServer();

    bool available() const;
    // rateKib: per-connection KiB/s (0 = none).
    bool start(const std::string& root, int rateKib = 0, bool ignoreRanges = false);
    // Stops the server; its logs stay readable (lighttpd writes them out only then).
    void stop();
    std::string baseUrl() const;
    // Bytes sent for requests whose path holds fragment; Python's server does not count them.
    bool countsBytes() const { return name_ != "python"; }
    bool honoursRanges() const { return name_ != "python"; }
    uint64_t bytesServed(const std::string& fragment) const;
    std::string accessLog() const;
    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::unique_ptr<NginxServer> nginx_;
    std::unique_ptr<WebServerProcess> web_;
    std::unique_ptr<DevServerProcess> dev_;
    std::unique_ptr<ChildProcess> python_;
    int port_ = 0;
};

}  // namespace testsupport
