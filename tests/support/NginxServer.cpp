/*
 * Writes an nginx configuration into a temporary prefix, runs nginx on it as a child process and
 * reads its logs to tell what was requested. The rate, range and TLS settings are only stored when
 * set and take effect when start() writes the configuration. start() returns true only after the
 * port accepts connections. The query methods parse the two access logs, which stay in the prefix
 * after stop() until the object goes.
 */
#include "tests/support/NginxServer.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace fs = std::filesystem;

namespace {
const char* kNginx = "/usr/sbin/nginx";
}

bool NginxServer::available() { return fs::exists(kNginx); }

bool NginxServer::startTls(const std::string& root, const std::string& certFile, const std::string& keyFile) {
    // Nothing resets tls_, so a later start() on this object serves TLS as well, and baseUrl()
    // follows with https.
    tls_ = true;
    tlsLines_ = "    ssl_certificate " + certFile + ";\n    ssl_certificate_key " + keyFile + ";\n";
    return start(root);
}

bool NginxServer::start(const std::string& root) {
    const std::string p = prefix_.str();
    fs::create_directories(prefix_ / "tmp");
    fs::create_directories(prefix_ / "logs");
    // Workers may run as an unprivileged user: the served tree must be readable to them.
    std::error_code ec;
    fs::permissions(prefix_.path(),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    ec);
    // A port from freeLoopbackPort() is free only at the time of the call, and another process may
    // take it before nginx binds it. Each of the five attempts therefore picks a new port and
    // writes the configuration again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freeLoopbackPort();
        std::ostringstream conf;
        // "daemon off" keeps nginx in the foreground, so process_ holds the real master process
        // and can stop it. The temp paths point into the prefix because the built-in defaults may
        // not be writable for the test's user. The empty types block makes every file
        // application/octet-stream, and "max_ranges 0" turns range support off. Unset options add
        // no text.
        conf << "daemon off;\n"
             << "worker_processes 2;\n"
             << "pid " << p << "/nginx.pid;\n"
             << "error_log " << p << "/logs/error.log warn;\n"
             << "events { worker_connections 1024; }\n"
             << "http {\n"
             << "  log_format plain '$request_uri $status $body_bytes_sent $http_range';\n"
             << "  access_log " << p << "/logs/access.log plain;\n"
             << "  log_format agents '$request_uri $http_user_agent';\n"
             << "  access_log " << p << "/logs/agents.log agents;\n"
             << "  client_body_temp_path " << p << "/tmp/body;\n"
             << "  proxy_temp_path " << p << "/tmp/proxy;\n"
             << "  fastcgi_temp_path " << p << "/tmp/fastcgi;\n"
             << "  uwsgi_temp_path " << p << "/tmp/uwsgi;\n"
             << "  scgi_temp_path " << p << "/tmp/scgi;\n"
             << "  sendfile on;\n"
             << "  keepalive_requests 100000;\n"
             << "  types { }\n"
             << "  default_type application/octet-stream;\n"
             << "  server {\n"
             << "    listen 127.0.0.1:" << port_ << (tls_ ? " ssl" : "") << ";\n"
             << tlsLines_ << "    root " << root << ";\n"
             << (rate_.empty() ? "" : "    limit_rate " + rate_ + ";\n") << (ignoreRanges_ ? "    max_ranges 0;\n" : "")
             << "    location / { }\n"
             << "  }\n"
             << "}\n";
        writeFile(prefix_ / "nginx.conf", conf.str());
        // Failing to start the program at all is not a port clash, so it ends the attempts at
        // once. The -e option sends messages from before the configuration is read to the same
        // error log.
        if (!process_.start({kNginx, "-p", p, "-c", p + "/nginx.conf", "-e", p + "/logs/error.log"},
                            p + "/logs/stderr.log")) {
            error_ = "cannot start nginx";
            return false;
        }
        if (waitForPort(port_, std::chrono::seconds(5))) return true;
        // Ends this attempt's nginx before the next one starts with the same prefix and pid file.
        process_.stop();
    }
    // nginx appends to its error log, so the reason can include messages from all the attempts.
    error_ = "nginx did not come up: " + readFile(prefix_ / "logs/error.log");
    return false;
}

std::string NginxServer::baseUrl() const {
    return (tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + "/";
}

int NginxServer::requestCount(const std::string& fragment) const {
    std::ifstream in(prefix_ / "logs/access.log");
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

std::vector<std::string> NginxServer::userAgents(const std::string& fragment) const {
    std::ifstream in(prefix_ / "logs/agents.log");
    std::vector<std::string> agents;
    for (std::string line; std::getline(in, line);) {
        const size_t space = line.find(' ');
        // Splits at the first space only, since an agent may contain spaces itself: "/a.bin
        // Tool/1.0 (test)" gives "Tool/1.0 (test)".
        if (space != std::string::npos && line.substr(0, space).find(fragment) != std::string::npos)
            agents.push_back(line.substr(space + 1));
    }
    return agents;
}

std::string NginxServer::accessLog() const { return readFile(prefix_ / "logs/access.log"); }

uint64_t NginxServer::bytesServed(const std::string& fragment) const {
    std::ifstream in(prefix_ / "logs/access.log");
    std::string line;
    uint64_t total = 0;
    while (std::getline(in, line)) {
        if (line.find(fragment) == std::string::npos) continue;
        std::istringstream fields(line);
        std::string uri, status;
        uint64_t bytes = 0;
        // "/a.bin 206 500 bytes=500-" adds 500; the range field is not read. A line whose first
        // three fields do not parse adds nothing. nginx logs a request when it ends, so a transfer
        // still under way is not counted.
        if (fields >> uri >> status >> bytes) total += bytes;
    }
    return total;
}

}  // namespace testsupport
