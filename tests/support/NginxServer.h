// A real nginx on 127.0.0.1 serving a folder, for the update pipeline's
// success paths. It writes its own configuration under its own prefix (a
// temporary folder), listens on a free port, logs "URI STATUS BYTES RANGE"
// per request (BYTES: body bytes sent, RANGE: the request's Range or "-").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

namespace testsupport {

class NginxServer {
public:
    // Starts nginx over root; false (with a reason in error()) if it does not come up.
    bool start(const std::string& root);
    // The same over TLS with the given certificate and key (PEM files).
    bool startTls(const std::string& root, const std::string& certFile, const std::string& keyFile);
    // Per-connection send rate for the next start, in nginx's units ("2m" = 2 MiB/s); "" = none.
    void setRateLimit(const std::string& rate) { rate_ = rate; }
    // Every request answered whole (200), Range ignored.
    void setIgnoreRanges(bool ignore) { ignoreRanges_ = ignore; }
    void stop() { process_.stop(); }
    ~NginxServer() { stop(); }

    int port() const { return port_; }
    // "http://127.0.0.1:PORT/" (https for a TLS server)
    std::string baseUrl() const;
    // Requests whose URI (query included) contains fragment, from the access log.
    int requestCount(const std::string& fragment) const;
    // Body bytes sent for those requests, cut-off ones included.
    uint64_t bytesServed(const std::string& fragment) const;
    // The User-Agent of each request whose URI contains fragment, in order.
    std::vector<std::string> userAgents(const std::string& fragment) const;
    std::string accessLog() const;
    const std::string& error() const { return error_; }
    static bool available();

private:
    TempDir prefix_;
    ChildProcess process_;
    int port_ = 0;
    bool tls_ = false;
    std::string tlsLines_;
    std::string rate_;
    bool ignoreRanges_ = false;
    std::string error_;
};

}  // namespace testsupport
