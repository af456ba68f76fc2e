// The update mode of norhaven-devserver: serves a folder over HTTP/1.1 on
// 127.0.0.1, with fault modes so that tests can watch the shell recover.
// A fault hits a request either by chance (the --*-rate options, seeded) or
// deterministically (the first N requests of every matching path). Files
// carry an ETag and a Last-Modified date (unless --no-validators), and a
// single byte range is served (guarded by If-Range) unless --ignore-ranges is given.
#include "tools/devserver/UpdateServer.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/cli/CommandLine.h"
#include "tools/devserver/LoopbackListener.h"

namespace devserver {

namespace fs = std::filesystem;

namespace {

// The --*-rate options can pick the values from Error500 to Drop; the stalls and Endless come only
// from --fault. Some faults replace the whole answer, others start a normal answer and spoil it,
// and handle treats the two groups in different places.
enum class Fault { None, Error500, NotFound404, Truncate, Corrupt, Drop, Stall, StallHeaders, StallBody, Endless };

const char* faultName(Fault f) {
    switch (f) {
        case Fault::None:
            return "-";
        case Fault::Error500:
            return "500";
        case Fault::NotFound404:
            return "404";
        case Fault::Truncate:
            return "truncate";
        case Fault::Corrupt:
            return "corrupt";
        case Fault::Drop:
            return "drop";
        case Fault::Stall:
            return "stall";
        case Fault::StallHeaders:
            return "stall-headers";
        case Fault::StallBody:
            return "stall-body";
        case Fault::Endless:
            return "endless";
    }
    return "-";
}

// On an unknown word f keeps its old value, so the caller must check the result before using it.
bool parseFault(const std::string& s, Fault& f) {
    if (s == "500") f = Fault::Error500;
    else if (s == "404") f = Fault::NotFound404;
    else if (s == "truncate") f = Fault::Truncate;
    else if (s == "corrupt") f = Fault::Corrupt;
    else if (s == "drop") f = Fault::Drop;
    else if (s == "stall") f = Fault::Stall;
    else if (s == "stall-headers") f = Fault::StallHeaders;
    else if (s == "stall-body") f = Fault::StallBody;
    else if (s == "endless") f = Fault::Endless;
    else return false;
    return true;
}

struct Options {
    fs::path root;
    int port = 0;
    double rate500 = 0, rate404 = 0, rateTruncate = 0, rateCorrupt = 0, rateDrop = 0;
    int delayMs = 0;
    unsigned seed = 1;
    int faultFirst = 0;
    std::vector<Fault> faultCycle;
    std::vector<std::string> only;     // faults only for paths containing one of these
    std::vector<std::string> exclude;  // never for paths containing one of these
    std::string requestLog;
    std::string bytesLog;
    int rateKib = 0;  // per connection, 0: as fast as the socket takes it
    bool ignoreRanges = false;
    bool noValidators = false;
};

// "bytes=FIRST-" or "bytes=FIRST-LAST"; anything else (several ranges, suffixes) is not served as a range.
bool parseRange(const std::string& value, uint64_t& first, uint64_t& last) {
    if (value.rfind("bytes=", 0) != 0) return false;
    const std::string spec = value.substr(6);
    const size_t dash = spec.find('-');
    if (dash == std::string::npos || dash == 0 || spec.find(',') != std::string::npos) return false;
    const std::string a = spec.substr(0, dash), b = spec.substr(dash + 1);
    if (a.find_first_not_of("0123456789") != std::string::npos ||
        b.find_first_not_of("0123456789") != std::string::npos || a.size() > 18 || b.size() > 18)
        return false;
    first = std::stoull(a);
    last = b.empty() ? UINT64_MAX : std::stoull(b);
    return first <= last;
}

// Gives the HTTP form in GMT, for example "Thu, 01 Jan 1970 00:00:00 GMT" for 0. The same text is
// sent as Last-Modified and compared with If-Range, so the two must be formatted alike. gmtime_r
// writes to a local struct, since several client threads come through here.
std::string httpDate(std::time_t t) {
    std::tm g{};
    gmtime_r(&t, &g);
    char buffer[64];
    std::strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &g);
    return buffer;
}

class Server {
public:
    explicit Server(Options o) : opt_(std::move(o)), rng_(opt_.seed) {
        if (!opt_.requestLog.empty()) log_.open(opt_.requestLog, std::ios::app);
        if (!opt_.bytesLog.empty()) bytesLog_.open(opt_.bytesLog, std::ios::app);
    }

    // Takes over the client socket and closes it on both ways out. handle answers one request at a
    // time and decides whether the connection may carry another.
    void serve(int client) {
        std::string buffer;
        char chunk[8192];
        for (;;) {
            size_t end;
            // The buffer is searched before receiving, because the last read may already have
            // brought in the next request.
            while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
                const ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
                // Ends the connection when the client leaves or when more than 65536 bytes have
                // come without the blank line that ends the headers.
                if (n <= 0 || buffer.size() > 65536) {
                    ::close(client);
                    return;
                }
                buffer.append(chunk, static_cast<size_t>(n));
            }
            const std::string head = buffer.substr(0, end);
            // The 4 bytes are the blank line itself; what follows belongs to the next request and
            // stays. No request body is read, which works because methods other than GET and HEAD
            // end the connection.
            buffer.erase(0, end + 4);
            if (!handle(client, head)) {
                ::close(client);
                return;
            }
        }
    }

private:
    // Excluded texts are checked first and therefore win: with --only .bin --exclude /a the path
    // "/a/x.bin" is left alone. Texts match anywhere in the path, with case. Without --only, any
    // path not excluded matches.
    bool matches(const std::string& path) const {
        for (const auto& x : opt_.exclude)
            if (path.find(x) != std::string::npos) return false;
        if (opt_.only.empty()) return true;
        for (const auto& x : opt_.only)
            if (path.find(x) != std::string::npos) return true;
        return false;
    }

    Fault pickFault(const std::string& path) {
        std::lock_guard lock(mutex_);
        // A path starts at 0 on its first request, and the count includes requests from all
        // connections. It also rises for paths that faults do not apply to.
        const int seen = hits_[path]++;
        if (!matches(path)) return Fault::None;
        // With --fault-first 3 and --fault 500,drop the first requests of a path get 500, drop,
        // 500; from the fourth on, chance decides.
        if (seen < opt_.faultFirst && !opt_.faultCycle.empty())
            return opt_.faultCycle[static_cast<size_t>(seen) % opt_.faultCycle.size()];
        std::uniform_real_distribution<double> u(0, 1);
        // One draw decides among the five faults, so a request gets at most one. The seed fixes
        // the sequence of draws, but with parallel clients the order of arrival decides which
        // request gets which draw.
        const double x = u(rng_);
        double acc = 0;
        const std::pair<double, Fault> table[] = {{opt_.rate500, Fault::Error500},
                                                  {opt_.rate404, Fault::NotFound404},
                                                  {opt_.rateTruncate, Fault::Truncate},
                                                  {opt_.rateCorrupt, Fault::Corrupt},
                                                  {opt_.rateDrop, Fault::Drop}};
        for (auto [rate, fault] : table) {
            // The rates are laid end to end on the range from 0 to 1. With 0.1 for 500 and 0.2 for
            // 404, a draw of 0.05 gives 500, 0.25 gives 404 and 0.6 gives no fault. If the rates
            // add up to more than 1, the later ones lose their share.
            acc += rate;
            if (x < acc) return fault;
        }
        return Fault::None;
    }

    // A status of 0 stands for a request that got no answer at all, as with drop and stall. The
    // lock keeps lines from different client threads whole.
    void record(const std::string& method, const std::string& path, int status, Fault fault,
                const std::string& range = "") {
        if (!log_.is_open()) return;
        std::lock_guard lock(mutex_);
        // The log separates its fields by spaces, so a missing range becomes "-" and "bytes=0-1,
        // 5-6" becomes "bytes=0-1,_5-6".
        std::string shown = range.empty() ? "-" : range;
        for (char& c : shown)
            if (c == ' ') c = '_';  // one field per value
        log_ << method << " " << path << " " << status << " " << faultName(fault) << " " << shown << "\n";
        // Flushed per line so that a test can read the log while the server is running.
        log_.flush();
    }

    void recordBytes(const std::string& path, uint64_t sent) {
        if (!bytesLog_.is_open()) return;
        std::lock_guard lock(mutex_);
        bytesLog_ << path << " " << sent << "\n";
        bytesLog_.flush();
    }

    // Turns %XX into its byte, so "%41" gives "A"; a plus sign stays a plus. On a bad escape ok is
    // false and the text so far is returned, which the caller must not use.
    static std::string decode(const std::string& s, bool& ok) {
        std::string out;
        ok = true;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s[i] == '%') {
                // Two hex digits must follow, so "%4" at the end is an error. The check also means
                // that stoi below cannot throw.
                if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
                    !std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                    ok = false;
                    return out;
                }
                out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                out += s[i];
            }
        }
        return out;
    }

    // Loops because a send may take only part of the data. False means that the client is gone and
    // the connection has to be closed.
    static bool sendAll(int fd, const char* data, size_t n) {
        while (n > 0) {
            const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            data += w;
            n -= static_cast<size_t>(w);
        }
        return true;
    }

    // Holds the connection open without sending until the client gives up.
    static bool stall(int fd) {
        char sink[4096];
        while (::recv(fd, sink, sizeof sink, 0) > 0) {}
        return false;
    }

    // The result tells serve whether to keep the connection: it is true only if the answer went
    // out and keepAlive was set. The body repeats the status, so "404 Not Found" and its newline
    // give a Content-Length of 14.
    static bool sendSimple(int fd, int status, const char* reason, bool keepAlive) {
        const std::string body = std::to_string(status) + " " + reason + "\n";
        std::string r = "HTTP/1.1 " + std::to_string(status) + " " + reason +
                        "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                        (keepAlive ? "\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + body;
        return sendAll(fd, r.data(), r.size()) && keepAlive;
    }

    // Returns false when the connection is to be closed.
    bool handle(int fd, const std::string& head) {
        std::istringstream lines(head);
        std::string method, target, version;
        lines >> method >> target >> version;
        bool keepAlive = version == "HTTP/1.1";
        std::string line, range, ifRange;
        auto valueOf = [&line](size_t colon) {
            std::string v = line.substr(colon + 1);
            while (!v.empty() && (v.back() == '\r' || v.back() == ' ')) v.pop_back();
            while (!v.empty() && v.front() == ' ') v.erase(0, 1);
            return v;
        };
        while (std::getline(lines, line)) {
            std::string lower;
            for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            if (lower.rfind("connection:", 0) == 0) keepAlive = lower.find("close") == std::string::npos;
            if (lower.rfind("range:", 0) == 0) range = valueOf(5);
            if (lower.rfind("if-range:", 0) == 0) ifRange = valueOf(8);
        }
        if (method != "GET" && method != "HEAD") return sendSimple(fd, 405, "Method Not Allowed", false);
        bool ok = true;
        const std::string path = decode(target.substr(0, target.find('?')), ok);
        if (!ok || path.empty() || path[0] != '/') return sendSimple(fd, 400, "Bad Request", false);
        for (size_t at = 0; (at = path.find("..", at)) != std::string::npos; ++at) {
            const bool segStart = at == 0 || path[at - 1] == '/';
            const bool segEnd = at + 2 == path.size() || path[at + 2] == '/';
            if (segStart && segEnd) {
                record(method, path, 403, Fault::None);
                return sendSimple(fd, 403, "Forbidden", keepAlive);
            }
        }
        if (opt_.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(opt_.delayMs));
        const Fault fault = pickFault(path);
        const fs::path file = opt_.root / path.substr(1);
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            record(method, path, 404, fault, range);
            return sendSimple(fd, 404, "Not Found", keepAlive);
        }
        switch (fault) {
            case Fault::Error500:
                record(method, path, 500, fault, range);
                return sendSimple(fd, 500, "Internal Server Error", keepAlive);
            case Fault::NotFound404:
                record(method, path, 404, fault, range);
                return sendSimple(fd, 404, "Not Found", keepAlive);
            case Fault::Drop:
                record(method, path, 0, fault, range);
                return false;
            case Fault::Stall:
                record(method, path, 0, fault, range);
                return stall(fd);
            case Fault::Endless: {
                record(method, path, 200, fault, range);
                const std::string head =
                    "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n\r\nversion|9|endless\n";
                if (!sendAll(fd, head.data(), head.size())) return false;
                const std::string lines(64 * 1024, '\n');
                while (sendAll(fd, lines.data(), lines.size())) {}
                return false;
            }
            default:
                break;
        }
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) {
            record(method, path, 404, fault, range);
            return sendSimple(fd, 404, "Not Found", keepAlive);
        }
        const uint64_t size = static_cast<uint64_t>(st.st_size);
        // Like nginx: size and modification time, so a changed file gets a new tag.
        char tag[96];
        std::snprintf(tag, sizeof tag, "\"%llx-%llx\"", static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(st.st_mtim.tv_sec) * 1000000000ull +
                          static_cast<unsigned long long>(st.st_mtim.tv_nsec));
        const std::string etag = tag, lastModified = httpDate(st.st_mtim.tv_sec);
        uint64_t first = 0, last = 0;
        const bool ranged = !opt_.ignoreRanges && parseRange(range, first, last) &&
                            (ifRange.empty() || ifRange == etag || ifRange == lastModified);
        const std::string common =
            "Content-Type: application/octet-stream\r\nAccept-Ranges: " +
            std::string(opt_.ignoreRanges ? "none" : "bytes") + "\r\n" +
            (opt_.noValidators ? "" : "ETag: " + etag + "\r\nLast-Modified: " + lastModified + "\r\n");
        const std::string closing = keepAlive ? "\r\n" : "Connection: close\r\n\r\n";
        if (ranged && first >= size) {
            record(method, path, 416, fault, range);
            const std::string r = "HTTP/1.1 416 Range Not Satisfiable\r\n" + common + "Content-Range: bytes */" +
                                  std::to_string(size) + "\r\nContent-Length: 0\r\n" + closing;
            return sendAll(fd, r.data(), r.size()) && keepAlive;
        }
        const uint64_t from = ranged ? first : 0;
        const uint64_t to = ranged ? std::min(last, size - 1) + 1 : size;  // one past the last byte
        const uint64_t length = to - from;
        std::string headers = ranged ? "HTTP/1.1 206 Partial Content\r\n" : "HTTP/1.1 200 OK\r\n";
        headers += common + "Content-Length: " + std::to_string(length) + "\r\n";
        if (ranged)
            headers += "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(to - 1) + "/" +
                       std::to_string(size) + "\r\n";
        headers += closing;
        record(method, path, ranged ? 206 : 200, fault, range);
        if (!sendAll(fd, headers.data(), headers.size())) return false;
        if (fault == Fault::StallHeaders) return stall(fd);
        if (method == "HEAD") return keepAlive;
        std::ifstream in(file, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(from));
        const uint64_t limit = fault == Fault::Truncate || fault == Fault::StallBody ? length / 2 : length;
        const uint64_t flip = length / 2;
        // Paced in twentieths of a second, so little is in flight when a client goes away.
        const uint64_t rate = static_cast<uint64_t>(opt_.rateKib) * 1024;
        std::vector<char> buf(rate ? std::max<uint64_t>(rate / 20, 1) : 256 * 1024);
        const auto began = std::chrono::steady_clock::now();
        uint64_t sent = 0;
        struct Count {
            Server& server;
            const std::string& path;
            const uint64_t& sent;
            ~Count() { server.recordBytes(path, sent); }
        } count{*this, path, sent};
        while (sent < limit && in) {
            in.read(buf.data(), static_cast<std::streamsize>(std::min<uint64_t>(buf.size(), limit - sent)));
            const size_t n = static_cast<size_t>(in.gcount());
            if (n == 0) break;
            if (fault == Fault::Corrupt && flip >= sent && flip < sent + n) buf[flip - sent] ^= 0x5A;
            if (!sendAll(fd, buf.data(), n)) return false;
            sent += n;
            if (rate) std::this_thread::sleep_until(began + std::chrono::microseconds(sent * 1000000 / rate));
        }
        if (fault == Fault::StallBody) return stall(fd);
        if (fault == Fault::Truncate || sent != length) return false;  // cut off: close mid-body
        return keepAlive;
    }

    Options opt_;
    std::mutex mutex_;
    std::mt19937 rng_;
    std::map<std::string, int> hits_;
    std::ofstream log_, bytesLog_;
};

Options options;
std::string faultModes;

}  // namespace

CLI::App* addUpdateCommand(CLI::App& app) {
    Options& o = options;
    CLI::App* c = app.add_subcommand("update", "serve DIR as an update server on 127.0.0.1");
    c->add_option("DIR", o.root, "folder to serve")->required();
    c->add_option("--port", o.port, "0 picks a free port (printed as \"listening 127.0.0.1:P\")")
        ->check(CLI::Range(0, 65535));
    const auto rate = CLI::Range(0.0, 1.0);
    c->add_option("--error-rate", o.rate500, "share of requests answered 500 (0..1)")->check(rate);
    c->add_option("--notfound-rate", o.rate404, "share answered 404")->check(rate);
    c->add_option("--truncate-rate", o.rateTruncate, "share whose body is cut off half-way")->check(rate);
    c->add_option("--corrupt-rate", o.rateCorrupt, "share with one byte changed")->check(rate);
    c->add_option("--drop-rate", o.rateDrop, "share whose connection is closed unanswered")->check(rate);
    c->add_option("--delay-ms", o.delayMs, "delay before every answer")->check(CLI::Range(0, 600000));
    c->add_option("--seed", o.seed, "seed of the chance faults");
    c->add_option("--fault-first", o.faultFirst, "fault the first N requests of every matching path...")
        ->check(CLI::NonNegativeNumber);
    c->add_option("--fault", faultModes,
                  "...with these modes in turn, M[,M...] (500, 404, truncate, corrupt, drop, stall: no answer;\n"
                  "stall-headers, stall-body: the headers or half the body, then silence; endless: a body\n"
                  "that never ends)")
        ->check([](const std::string& v) {
            std::stringstream s(v);
            std::string m;
            Fault f;
            while (std::getline(s, m, ','))
                if (!parseFault(m, f)) return "unknown fault mode '" + m + "'";
            return std::string();
        });
    c->add_option("--only", o.only, "faults only for paths containing TEXT (repeatable)")->allow_extra_args(false);
    c->add_option("--exclude", o.exclude, "never fault paths containing TEXT (repeatable)")->allow_extra_args(false);
    c->add_flag("--ignore-ranges", o.ignoreRanges, "answer every request with the whole file (200)");
    c->add_flag("--no-validators", o.noValidators, "send neither ETag nor Last-Modified");
    c->add_option("--rate-kib", o.rateKib, "send at most N KiB/s per connection")->check(CLI::NonNegativeNumber);
    c->add_option("--bytes-log", o.bytesLog, "append \"PATH BYTES\" per body sent, cut-off ones included");
    c->add_option("--request-log", o.requestLog, "append \"METHOD PATH STATUS FAULT RANGE\" per request");
    return c;
}

int runUpdateServer(const CLI::App&) {
    Options& o = options;
    std::stringstream modes(faultModes);
    for (std::string m; std::getline(modes, m, ',');) {
        Fault f;
        if (parseFault(m, f)) o.faultCycle.push_back(f);
    }
    std::error_code ec;
    if (!fs::is_directory(o.root, ec)) {
        std::fprintf(stderr, "norhaven-devserver: %s is not a folder\n", o.root.c_str());
        return 1;
    }
    ::signal(SIGPIPE, SIG_IGN);
    const int listener = listenOnLoopback(o.port, 256, "norhaven-devserver");
    if (listener < 0) return 1;
    Server server(o);
    for (;;) {
        const int client = acceptClient(listener);
        if (client < 0) break;
        std::thread([&server, client] { server.serve(client); }).detach();
    }
    ::close(listener);
    return 0;
}

}  // namespace devserver
