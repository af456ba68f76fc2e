// A child process for integration tests: started with an argument list,
// its standard output readable line by line, stopped (and reaped) on request
// or when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // False when the program cannot be started.
    bool start(const std::vector<std::string>& argv, const std::string& stderrFile = "");
    // One line of standard output, without its line feed; nullopt on time-out or end.
    std::optional<std::string> readLine(std::chrono::milliseconds timeout);
    // Waits for the child to end by itself; its exit code, or -1 (then it is stopped) on time-out.
    int wait(std::chrono::milliseconds timeout);
    // SIGTERM, then SIGKILL after a grace period; returns the exit status (-1 if killed).
    int stop();
    bool running() const { return pid_ > 0; }
    // The peak resident memory of a child that ended in wait(), in KiB.
    long peakRssKb() const { return peakRssKb_; }
    pid_t pid() const { return pid_; }

private:
    // Forgets the ended child and its pipe; returns its exit code (-1 if it did not exit).
    int reaped(int status);
    pid_t pid_ = -1;
    int out_ = -1;
    long peakRssKb_ = 0;
    std::string pending_;
};

struct FinishedRun {
    int exitCode = -1;
    long peakRssMb = 0;
    std::string output;  // standard output, then standard error
};
// Runs a program to its end (stopped after timeout); stderrFile keeps its standard error.
FinishedRun runToEnd(const std::vector<std::string>& argv, const std::string& stderrFile,
                     std::chrono::seconds timeout = std::chrono::seconds(120));

// A free TCP port on 127.0.0.1 at the time of the call.
int freeLoopbackPort();
// True once something accepts connections on 127.0.0.1:port.
bool waitForPort(int port, std::chrono::milliseconds timeout);

}  // namespace testsupport
