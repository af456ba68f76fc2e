#include "tests/support/DevServerProcess.h"

#include <fstream>
#include <sstream>

namespace testsupport {

std::string packTool() { return binaryDir() + "/bin/norhaven-pack"; }
std::string devServerTool() { return binaryDir() + "/bin/norhaven-devserver"; }
std::string playerBinary() { return binaryDir() + "/bin/norhaven"; }

bool DevServerProcess::start(const std::string& root, const std::vector<std::string>& extra) {
    std::vector<std::string> argv = {devServerTool(), "update", root, "--port", "0", "--request-log",
                                     (dir_ / "requests.log").string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!process_.start(argv, (dir_ / "stderr.log").string())) return false;
    const auto line = process_.readLine(std::chrono::seconds(5));
    if (!line || line->rfind("listening 127.0.0.1:", 0) != 0) return false;
    port_ = std::stoi(line->substr(line->find(':') + 1));
    return true;
}

std::string DevServerProcess::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

std::vector<std::string> DevServerProcess::requests(const std::string& fragment) const {
    std::ifstream in(dir_ / "requests.log");
    std::string method, path, status, fault;
    std::vector<std::string> out;
    while (in >> method >> path >> status >> fault)
        if (path.find(fragment) != std::string::npos) out.push_back(status + " " + fault);
    return out;
}

}  // namespace testsupport
