// nginx serving a few files over TLS on 127.0.0.1 with a self-signed
// certificate for that address, made afresh by the openssl tool, in a
// temporary folder that also holds the tests' download targets.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "tests/support/EngineFixture.h"
#include "tests/support/NginxServer.h"

namespace testsupport {

class TlsSite {
public:
    // Writes `files` (name -> content) into the site and starts nginx over
    // it; false with a reason in error() when it does not come up.
    bool start(const std::map<std::string, std::string>& files);
    // The certificate (PEM), for the clients that are to trust the server.
    const std::string& certFile() const { return cert_; }
    // "https://127.0.0.1:PORT/name"
    std::string url(const std::string& name) const { return nginx_.baseUrl() + name; }
    // A path in the temporary folder, outside the served site.
    std::filesystem::path operator/(const std::string& name) const { return dir_ / name; }
    const std::string& error() const { return error_; }

private:
    TempDir dir_;
    NginxServer nginx_;
    std::string cert_;
    std::string error_;
};

}  // namespace testsupport
