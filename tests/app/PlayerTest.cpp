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

TEST_F(PlayerTest, AudioOutWritesTheMixOfTheWholeRun) {
    const auto wav = dir_ / "run.wav";
    const PlayerRun run = runPlayer(common() + "--fast --fps 10 --frames 20 --audio-out " + wav.string());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string bytes = testsupport::readFile(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    // 2 s of 48 kHz 16-bit stereo: the first scene plays no sound, so all of it is silence.
    EXPECT_EQ(bytes.size(), 44u + 2 * 48000 * 4);
    EXPECT_EQ(bytes.find_first_not_of('\0', 44), std::string::npos);
}

TEST_F(PlayerTest, BadOptionsAndSettingsFilesExitWithTwo) {
    struct Row {
        std::string args, message;
    };
    for (const Row& row : {Row{"--frames", "--frames needs a positive number"},
                           Row{"--frames abc", "--frames needs a positive number"},
                           Row{"--platform amiga", "unknown platform 'amiga'"},
                           Row{"--network lte", "unknown network mode 'lte'"},
                           Row{"--bogus", "unknown option '--bogus'"},
                           Row{"--audio loud", "unknown audio mode 'loud'"},
                           Row{"--audio-out", "--audio-out needs a file"},
                           Row{"--audio device --audio-out x.wav", "--audio-out needs the headless mix"},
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
