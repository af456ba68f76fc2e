#include <array>
#include <cstdio>
#include <string>
#include <sys/wait.h>

#include "tests/support/EngineFixture.h"

namespace {

struct PlayerRun {
    int exitCode = -1;
    std::string output;
};

// Runs the real player binary with the given arguments (stdout and stderr together).
PlayerRun runPlayer(const std::string& args) {
    const std::string command = testsupport::binaryDir() + "/bin/norhaven " + args + " 2>&1";
    PlayerRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class PlayerTest : public ::testing::Test {
protected:
    std::string common() const {
        return "--app-dir " + (dir_ / "app").string() + " --data-root " + (dir_ / "data").string() + " ";
    }
    std::string config(const std::string& json) {
        const auto path = dir_ / ("config" + std::to_string(++configs_) + ".json");
        testsupport::writeFile(path, json);
        return "--config " + path.string() + " ";
    }
    testsupport::TempDir dir_;
    int configs_ = 0;
};

TEST_F(PlayerTest, DebugModeReachesTheHotFixHandOverInTenFrames) {
    const PlayerRun run = runPlayer(common() + config(R"({"DebugMode": true})") + "--frames 10 --fps 10");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("[info] Initialize OK!!!"), std::string::npos) << run.output;
}

TEST_F(PlayerTest, StopsAtATextOrAfterItsTimeOut) {
    PlayerRun run = runPlayer(common() + config(R"({"DebugMode": true})") + "--fast --until \"Initialize OK!!!\" --frames 100000");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.find("~GameManager was destroyed"), run.output.rfind("~GameManager was destroyed"));

    run = runPlayer(common() + config(R"({"DebugMode": true})") + "--until \"never logged\" --timeout 0.5");
    EXPECT_EQ(run.exitCode, 3) << run.output;
}

TEST_F(PlayerTest, BadOptionsAndSettingsFilesExitWithTwo) {
    struct Row {
        std::string args, message;
    };
    for (const Row& row : {Row{"--frames", "--frames needs a positive number"},
                           Row{"--frames abc", "--frames needs a positive number"},
                           Row{"--timeout nan", "--timeout needs a positive number"},
                           Row{"--fps nan", "--fps needs a positive number"},
                           Row{"--fps inf", "--fps needs a positive number"},
                           Row{config(R"({"max_list_bytes": 0})"), "\"max_list_bytes\" must be a whole number"},
                           Row{config(R"({"stall_seconds": "soon"})"), "\"stall_seconds\" must be a whole number"},
                           Row{config(R"({"ca_file": 1})"), "\"ca_file\" must be a string"},
                           Row{"--platform amiga", "unknown platform 'amiga'"},
                           Row{"--network lte", "unknown network mode 'lte'"},
                           Row{"--bogus", "unknown option '--bogus'"},
                           Row{"--config /nonexistent/settings.json", "cannot read settings file"},
                           Row{config("{broken"), "is not valid JSON"},
                           Row{config(R"({"DebugMode": "yes"})"), "\"DebugMode\" must be true or false"}}) {
        const PlayerRun run = runPlayer(common() + row.args);
        EXPECT_EQ(run.exitCode, 2) << row.args;
        EXPECT_NE(run.output.find(row.message), std::string::npos) << row.args << "\n" << run.output;
    }
    EXPECT_EQ(runPlayer("--help").exitCode, 0);
}

}  // namespace
