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
                           Row{"--platform amiga", "unknown platform 'amiga'"},
                           Row{"--network lte", "unknown network mode 'lte'"},
                           Row{"--bogus", "unknown option '--bogus'"},
                           Row{"--config /nonexistent/settings.json", "cannot read settings file"},
                           Row{config("{broken"), "is not valid JSON"},
                           Row{config(R"({"DebugMode": "yes"})"), "\"DebugMode\" must be true or false"},
                           Row{config(R"({"resource_public_key": "abcd"})"), "is not an Ed25519 public key"},
                           Row{config(R"({"resource_public_key": "-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIA==\n-----END PRIVATE KEY-----\n"})"),
                               "this is a private key"}}) {
        const PlayerRun run = runPlayer(common() + row.args);
        EXPECT_EQ(run.exitCode, 2) << row.args;
        EXPECT_NE(run.output.find(row.message), std::string::npos) << row.args << "\n" << run.output;
    }
    EXPECT_EQ(runPlayer("--help").exitCode, 0);
}

TEST_F(PlayerTest, UnknownSettingsKeysWarnOnceNamingTheNearestKey) {
    const PlayerRun run =
        runPlayer(common() + config(R"({"Debugmode": true, "updateMode": false, "DebugMode": true})") + "--frames 2");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* line : {"unknown key \"Debugmode\" is ignored; did you mean \"DebugMode\"?",
                             "unknown key \"updateMode\" is ignored; did you mean \"UpdateMode\"?"}) {
        const auto at = run.output.find(line);
        EXPECT_NE(at, std::string::npos) << line << "\n" << run.output;
        EXPECT_EQ(at, run.output.rfind(line)) << "once: " << line;
    }
}

// A scene file of the right syntax but the wrong shape: the player stops
// with exit code 2 and an error naming the file and the JSON path.
TEST_F(PlayerTest, AFirstSceneOfTheWrongShapeExitsWithTwo) {
    struct Row {
        const char* scene;
        const char* path;
    };
    for (const Row& row : {Row{R"({"objects": [1]})", "objects[0]: expected an object"},
                           Row{R"({"objects": [{"name": []}]})", "objects[0].name: expected a string"},
                           Row{R"({"objects": [{"position": ["a", 1]}]})", "objects[0].position[0]: expected a number"},
                           Row{R"({"objects": [{"children": [{"components": [{"fields": {"t": {"ref": 3}}}]}]}]})",
                               "objects[0].children[0].components[0].fields.t.ref: expected a string"}}) {
        const auto scenes = dir_ / ("scenes" + std::to_string(++configs_));
        testsupport::writeFile(scenes / "Main.json", row.scene);
        const PlayerRun run = runPlayer(common() + "--scenes " + scenes.string() + " --frames 2");
        EXPECT_EQ(run.exitCode, 2) << row.scene << "\n" << run.output;
        EXPECT_NE(run.output.find("Scene 'Main' couldn't be loaded: " + (scenes / "Main.json").string() + ": " + row.path),
                  std::string::npos)
            << run.output;
    }
}

}  // namespace
