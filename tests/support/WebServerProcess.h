// Debian's lighttpd or Apache httpd on 127.0.0.1 serving a folder, each with a
// configuration of its own under a temporary prefix (lighttpd's defaults kept,
// Apache's modules named one by one), run in the foreground as the test's
// user. Like NginxServer it logs "URI STATUS BYTES RANGE" per request (BYTES:
// bytes sent, headers included, which the server counts for cut-off answers too).
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

namespace testsupport {

class WebServerProcess {
public:
    enum class Kind { Lighttpd, Apache };
    explicit WebServerProcess(Kind kind) : kind_(kind) {}
    ~WebServerProcess() { stop(); }

    static bool available(Kind kind);
    // Per-connection send rate in KiB/s for the next start (0 = none).
    void setRateLimit(int kibPerSecond) { rate_ = kibPerSecond; }
    // Every request answered whole (200), Range ignored.
    void setIgnoreRanges(bool ignore) { ignoreRanges_ = ignore; }
    // Neither ETag nor Last-Modified, as object stores and small CDNs answer.
    void setValidators(bool send) { validators_ = send; }
    bool start(const std::string& root);
    void stop() { process_.stop(); }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int requestCount(const std::string& fragment) const;
    uint64_t bytesServed(const std::string& fragment) const;
    std::string accessLog() const;
    const std::string& error() const { return error_; }

private:
    std::string config(const std::string& root) const;

    Kind kind_;
    TempDir prefix_;
    ChildProcess process_;
    int port_ = 0;
    int rate_ = 0;
    bool ignoreRanges_ = false;
    bool validators_ = true;
    std::string error_;
};

}  // namespace testsupport
