/*
 * Runs the development server as a child process and reports what it served by reading the logs it
 * writes. start() hands it two log paths in the object's own temporary folder and learns the port
 * from its first output line; baseUrl() is built from that port. The query methods reopen the logs
 * on each call, so they show what has been written by then. The free functions locate the built
 * programs and assemble the player's basic arguments.
 */
#include "tests/support/DevServerProcess.h"

#include <fstream>
#include <sstream>

namespace testsupport {

std::string packTool() { return binaryDir() + "/bin/norhaven-pack"; }
std::string devServerTool() { return binaryDir() + "/bin/norhaven-devserver"; }
std::string playerBinary() { return binaryDir() + "/bin/norhaven"; }

std::vector<std::string> playerArgs(const std::filesystem::path& dir, const std::vector<std::string>& more) {
    std::vector<std::string> args = {playerBinary(),
                                     "--app-dir",
                                     (dir / "app").string(),
                                     "--data-root",
                                     (dir / "data").string(),
                                     "--config",
                                     (dir / "config.json").string(),
                                     "--network",
                                     "wifi",
                                     "--log",
                                     (dir / "player.log").string()};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

bool DevServerProcess::start(const std::string& root, const std::vector<std::string>& extra) {
    // Port 0 asks the system for a free port, so the number is known only once the server prints
    // it. Both logs lie in dir_ and go with this object.
    std::vector<std::string> argv = {devServerTool(),
                                     "update",
                                     root,
                                     "--port",
                                     "0",
                                     "--request-log",
                                     (dir_ / "requests.log").string(),
                                     "--bytes-log",
                                     (dir_ / "bytes.log").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!process_.start(argv, (dir_ / "stderr.log").string())) return false;
    const auto line = process_.readLine(std::chrono::seconds(5));
    // rfind with position 0 accepts the text only as a prefix. A time-out, an early end or another
    // first line gives false and leaves port_ as it was; a child still running then is ended by
    // stop() or the destructor.
    if (!line || line->rfind("listening 127.0.0.1:", 0) != 0) return false;
    port_ = std::stoi(line->substr(line->find(':') + 1));
    return true;
}

std::string DevServerProcess::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

namespace {
// Lines "METHOD PATH STATUS FAULT RANGE" whose path contains fragment.
std::vector<std::vector<std::string>> logLines(const std::filesystem::path& file, const std::string& fragment) {
    std::ifstream in(file);
    std::string line;
    std::vector<std::vector<std::string>> out;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;) f.push_back(x);
        // A line with fewer than five fields is skipped, which lets the callers index f[2] to f[4]
        // without a check.
        if (f.size() >= 5 && f[1].find(fragment) != std::string::npos) out.push_back(std::move(f));
    }
    return out;
}
}  // namespace

std::vector<std::string> DevServerProcess::requests(const std::string& fragment) const {
    std::vector<std::string> out;
    // The line "GET /a.bin 200 corrupt -" becomes "200 corrupt".
    for (const auto& f : logLines(dir_ / "requests.log", fragment)) out.push_back(f[2] + " " + f[3]);
    return out;
}

uint64_t DevServerProcess::bytesServed(const std::string& fragment) const {
    std::ifstream in(dir_ / "bytes.log");
    std::string path;
    uint64_t bytes = 0, total = 0;
    // The log is a run of path and count pairs: "/a 100" and "/a 50" add up to 150 for "/a".
    // Reading ends at the first pair that does not parse.
    while (in >> path >> bytes)
        if (path.find(fragment) != std::string::npos) total += bytes;
    return total;
}

std::vector<std::string> DevServerProcess::ranges(const std::string& fragment) const {
    std::vector<std::string> out;
    for (const auto& f : logLines(dir_ / "requests.log", fragment)) out.push_back(f[4]);
    return out;
}

}  // namespace testsupport
