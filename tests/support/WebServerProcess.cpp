/*
 * Runs a real lighttpd or Apache for a test and reads back from its access log what it served.
 * start() picks a port, writes a configuration from the current settings, launches the server and
 * waits for the port to answer. Settings therefore take effect only at the next start, and the
 * base URL holds for the port picked last. The counters read the log afresh on each call and split
 * it at blanks, so both log formats must keep URI, status and bytes as their first three fields.
 */
#include "tests/support/WebServerProcess.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

namespace fs = std::filesystem;

namespace {
const char* kLighttpd = "/usr/sbin/lighttpd";
const char* kApache = "/usr/sbin/apache2";
const char* kApacheModules = "/usr/lib/apache2/modules/";
}  // namespace

bool WebServerProcess::available(Kind kind) { return fs::exists(kind == Kind::Lighttpd ? kLighttpd : kApache); }

// Uses port_ as it stands, so start() has to pick the port before calling this.
std::string WebServerProcess::config(const std::string& root) const {
    const std::string p = prefix_.str();
    std::ostringstream c;
    if (kind_ == Kind::Lighttpd) {
        // lighttpd's %q is the bare query string, so the format supplies the question mark and a
        // request without a query is logged as "/a?". Apache's %q brings its own mark and logs
        // "/a".
        c << "server.document-root = \"" << root << "\"\n"
          << "server.bind = \"127.0.0.1\"\n"
          << "server.port = " << port_ << "\n"
          << "server.errorlog = \"" << p << "/error.log\"\n"
          << "server.pid-file = \"" << p << "/server.pid\"\n"
          << "server.modules = (\"mod_access\", \"mod_accesslog\", \"mod_setenv\", \"mod_staticfile\")\n"
          << "accesslog.filename = \"" << p << "/access.log\"\n"
          << "accesslog.format = \"%U?%q %s %O %{Range}i\"\n"
          << "mimetype.assign = (\"\" => \"application/octet-stream\")\n";
        if (rate_ > 0) c << "connection.kbytes-per-second = " << rate_ << "\n";
        if (ignoreRanges_) c << "server.range-requests = \"disable\"\n";
        // An empty value in set-response-header removes the header.
        if (!validators_)
            c << "static-file.etags = \"disable\"\nsetenv.set-response-header = (\"Last-Modified\" => \"\")\n";
        return c.str();
    }
    const std::string m = kApacheModules;
    // Two processes of 64 threads give the 128 workers. MaxKeepAliveRequests 0 puts no limit on
    // the requests of one connection.
    c << "ServerRoot \"" << p << "\"\n"
      << "ServerName 127.0.0.1\n"
      << "Listen 127.0.0.1:" << port_ << "\n"
      << "PidFile " << p << "/server.pid\n"
      << "DefaultRuntimeDir " << p << "\n"
      << "ErrorLog " << p << "/error.log\n"
      << "LoadModule mpm_event_module " << m << "mod_mpm_event.so\n"
      << "LoadModule authz_core_module " << m << "mod_authz_core.so\n"
      << "LoadModule env_module " << m << "mod_env.so\n"
      << "LoadModule ratelimit_module " << m << "mod_ratelimit.so\n"
      << "LoadModule headers_module " << m
      << "mod_headers.so\n"
      // Started as root it would run its workers as this user; as anyone else it stays that user.
      << (::geteuid() == 0 ? "User nobody\nGroup nogroup\n" : "") << "DocumentRoot \"" << root << "\"\n"
      << "<Directory \"" << root << "\">\n  Require all granted\n</Directory>\n"
      << "LogFormat \"%U%q %>s %O %{Range}i\" plain\n"
      << "CustomLog " << p << "/access.log plain\n"
      << "KeepAliveTimeout 30\n"
      << "MaxKeepAliveRequests 0\n"
      << "StartServers 1\nServerLimit 2\nThreadsPerChild 64\nMaxRequestWorkers 128\n";
    if (ignoreRanges_) c << "MaxRanges none\n";
    if (!validators_) c << "FileETag None\nHeader unset Last-Modified\n";
    if (rate_ > 0)
        c << "<Location \"/\">\n  SetOutputFilter RATE_LIMIT\n  SetEnv rate-limit " << rate_ << "\n</Location>\n";
    return c.str();
}

bool WebServerProcess::start(const std::string& root) {
    const std::string p = prefix_.str();
    std::error_code ec;
    fs::permissions(prefix_.path(),
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    ec);
    for (int attempt = 0; attempt < 5; ++attempt) {
        // A port found free can be taken before the server binds it. Another attempt picks a new
        // port, and the configuration is rewritten because it names the port.
        port_ = freeLoopbackPort();
        writeFile(prefix_ / "server.conf", config(root));
        // Both servers are told to stay in the foreground, so the process started here is the
        // server itself and stopping it stops the server.
        const std::vector<std::string> args =
            kind_ == Kind::Lighttpd ? std::vector<std::string>{kLighttpd, "-D", "-f", p + "/server.conf"}
                                    : std::vector<std::string>{kApache, "-f", p + "/server.conf", "-DFOREGROUND"};
        // A launch that fails outright is not retried, since another port would not help.
        if (!process_.start(args, p + "/stderr.log")) {
            error_ = "cannot start " + args[0];
            return false;
        }
        if (waitForPort(port_, std::chrono::seconds(5))) return true;
        process_.stop();
    }
    error_ = std::string(kind_ == Kind::Lighttpd ? kLighttpd : kApache) +
             " did not come up: " + readFile(prefix_ / "error.log") + readFile(prefix_ / "stderr.log");
    return false;
}

// The fragment may match anywhere in a log line, the Range field included: "bytes=100-" finds
// requests resumed at byte 100.
int WebServerProcess::requestCount(const std::string& fragment) const {
    std::ifstream in(prefix_ / "access.log");
    std::string line;
    int n = 0;
    while (std::getline(in, line))
        if (line.find(fragment) != std::string::npos) ++n;
    return n;
}

uint64_t WebServerProcess::bytesServed(const std::string& fragment) const {
    std::ifstream in(prefix_ / "access.log");
    std::string line;
    uint64_t total = 0;
    while (std::getline(in, line)) {
        if (line.find(fragment) == std::string::npos) continue;
        // A line "/a.bin 206 1300 bytes=0-" adds 1300.
        std::istringstream fields(line);
        std::string uri, status, bytes;
        // "-" for no body
        if (fields >> uri >> status >> bytes && bytes != "-") total += std::stoull(bytes);
    }
    return total;
}

std::string WebServerProcess::accessLog() const { return readFile(prefix_ / "access.log"); }

}  // namespace testsupport
