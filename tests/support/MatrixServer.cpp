/*
 * Puts several HTTP servers behind one interface, chosen by a name, so that the same update test
 * can run against each. start() creates the one backend object the name calls for and translates
 * the rate and range switches into that backend's own settings. The other methods forward to
 * whichever pointer is set, and before the first start they fall back to an empty string or zero.
 */
#include "tests/support/MatrixServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/NginxServer.h"
#include "tests/support/WebServerProcess.h"

namespace testsupport {

const std::vector<std::string>& MatrixServer::Names() {
    static const std::vector<std::string> names = {"nginx",  "lighttpd",  "lighttpd_bare",
                                                   "apache", "devserver", "python"};
    return names;
}

MatrixServer::MatrixServer(std::string name) : name_(std::move(name)) {}

// Defined here because the header only forward-declares the backend classes, and unique_ptr needs
// the complete types to delete them.
MatrixServer::~MatrixServer() = default;

bool MatrixServer::available() const {
    if (name_ == "nginx") return NginxServer::available();
    // The prefix test covers both "lighttpd" and "lighttpd_bare", which use the same program.
    if (name_.rfind("lighttpd", 0) == 0) return WebServerProcess::available(WebServerProcess::Kind::Lighttpd);
    if (name_ == "apache") return WebServerProcess::available(WebServerProcess::Kind::Apache);
    return true;
}

bool MatrixServer::start(const std::string& root, int rateKib, bool ignoreRanges) {
    // Clears the previous backend first, so at most one pointer is set and the forwarding methods
    // cannot pick an old one. The logs of an earlier nginx or devserver run go with its object.
    nginx_.reset();
    web_.reset();
    dev_.reset();
    python_.reset();
    if (name_ == "python") {
        python_ = std::make_unique<ChildProcess>();
        port_ = freeLoopbackPort();
        // Python's server gets neither rateKib nor ignoreRanges. Its port is picked beforehand, so
        // success also needs a connection within ten seconds.
        return python_->start({"/usr/bin/python3", "-m", "http.server", std::to_string(port_), "--bind", "127.0.0.1",
                               "--directory", root},
                              "/dev/null") &&
               waitForPort(port_, std::chrono::seconds(10));
    }
    if (name_ == "nginx") {
        nginx_ = std::make_unique<NginxServer>();
        // nginx takes the rate as text with a unit: 512 becomes "512k". With 0 no rate is set.
        if (rateKib > 0) nginx_->setRateLimit(std::to_string(rateKib) + "k");
        nginx_->setIgnoreRanges(ignoreRanges);
        return nginx_->start(root);
    }
    if (name_ != "devserver") {  // lighttpd, lighttpd_bare, apache
        web_ = std::make_unique<WebServerProcess>(name_ == "apache" ? WebServerProcess::Kind::Apache
                                                                    : WebServerProcess::Kind::Lighttpd);
        web_->setRateLimit(rateKib);
        web_->setIgnoreRanges(ignoreRanges);
        // The bare variant differs from plain lighttpd only in this switch.
        web_->setValidators(name_ != "lighttpd_bare");
        return web_->start(root);
    }
    dev_ = std::make_unique<DevServerProcess>();
    std::vector<std::string> options;
    if (ignoreRanges) options.push_back("--ignore-ranges");
    if (rateKib > 0) options.insert(options.end(), {"--rate-kib", std::to_string(rateKib)});
    return dev_->start(root, options);
}

void MatrixServer::stop() {
    // The objects are stopped but not reset, because the logs are still read through them
    // afterwards.
    if (nginx_) nginx_->stop();
    if (web_) web_->stop();
    if (dev_) dev_->stop();
    if (python_) python_->stop();
}

std::string MatrixServer::baseUrl() const {
    if (python_) return "http://127.0.0.1:" + std::to_string(port_) + "/";
    return nginx_ ? nginx_->baseUrl() : web_ ? web_->baseUrl() : dev_ ? dev_->baseUrl() : "";
}

uint64_t MatrixServer::bytesServed(const std::string& fragment) const {
    // Python's server ends up at 0 here, so a test should ask countsBytes() before relying on the
    // figure.
    return nginx_ ? nginx_->bytesServed(fragment)
           : web_ ? web_->bytesServed(fragment)
           : dev_ ? dev_->bytesServed(fragment)
                  : 0;
}

std::string MatrixServer::accessLog() const {
    // The line layout depends on the backend: nginx begins with the URI, the devserver with the
    // method.
    return nginx_ ? nginx_->accessLog() : web_ ? web_->accessLog() : dev_ ? dev_->requestLog() : "";
}

}  // namespace testsupport
