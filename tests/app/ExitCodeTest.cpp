// The exit status of headless runs tells how far the run got: the real
// player with real gameplay assemblies, and a real update server on loopback.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/UpdateSite.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

std::string lastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);  // npos + 1 is 0
}

// A loopback port nothing listens on (taken, then given back).
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

class ExitCodeTest : public ::testing::Test {
protected:
    struct Run {
        int code = -1;
        std::string log;
    };
    // The player against dir_/app with the settings text and extra options.
    Run play(const std::string& settings, std::vector<std::string> extra) {
        writeFile(dir_ / "config.json", settings);
        const std::vector<std::string> args = playerArgs(dir_.path(), extra);
        ChildProcess player;
        Run run;
        if (!player.start(args, (dir_ / "stderr.log").string())) return run;
        run.code = player.wait(std::chrono::seconds(60));
        run.log = readFile(dir_ / "player.log");
        return run;
    }
    // A development-mode run of one of the hot-fix test assemblies (none: no assembly at all).
    Run playAssembly(const std::string& kind, std::vector<std::string> extra) {
        fs::remove_all(dir_ / "app");
        fs::create_directories(dir_ / "app/StreamingAssets");
        if (!kind.empty())
            for (const char* file : {"HotFix_Project.dll", "HotFix_Project.pdb"})
                fs::copy_file(fs::path(binaryDir()) / "fixtures/hotfix" / kind / file,
                              dir_ / "app/StreamingAssets" / file);
        return play(R"({"DebugMode": true})", std::move(extra));
    }
    TempDir dir_;
};

TEST_F(ExitCodeTest, GameplayRowsOfTheTable) {
    const std::vector<std::string> frames = {"--fast", "--frames", "60"};
    struct Row {
        std::string kind;
        std::vector<std::string> options;
        int code;
        std::string lastLine;  // a part of it
    } rows[] = {
        {"Entry", frames, 0, "~NetworkManager was destroy"},
        {"Entry", {"--fast", "--until", "GameEnter.Init"}, 0, "~NetworkManager was destroy"},
        {"Entry", {"--until", "never logged", "--timeout", "1"}, 3, ""},
        {"ThrowsInit", frames, 5,
         "a gameplay exception escaped an entry call: HotFix_Project.GameEnter.Init: "
         "System.InvalidOperationException: Init went wrong"},
        {"Throws", frames, 5, "escaped an entry call: HotFix_Project.GameEnter.Update: System.ArgumentException"},
        {"", frames, 4, "the start-up stopped before gameplay: the gameplay assembly could not be loaded"},
        {"NoEntry", frames, 4,
         "the start-up stopped before gameplay: the gameplay entry HotFix_Project.GameEnter.Init "
         "cannot be called"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind + " " + row.options[1]);
        const Run run = playAssembly(row.kind, row.options);
        EXPECT_EQ(run.code, row.code) << run.log;
        EXPECT_NE(lastLine(run.log).find(row.lastLine), std::string::npos) << lastLine(run.log);
    }
}

TEST_F(ExitCodeTest, AnUpdateThatCannotFinishEndsWithFourAndItsReason) {
    writePackage(dir_ / "app", 1, {});
    UpdateSite site;
    site.publish(1, {});
    const std::string pack = packTool();
    for (const char* key : {"trusted", "other"})
        ASSERT_EQ(std::system((pack + " keygen " + (dir_ / key).string() + " >/dev/null").c_str()), 0);
    const fs::path version = fs::path(site.root()) / "norhavn/hotfix/unity-app-force-update";
    ASSERT_EQ(std::system((pack + " sign " + version.string() + " " + (dir_ / "other").string()).c_str()), 0);
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    const std::string key = readFile(dir_ / "trusted.pub").substr(0, 64);

    // Signed with another key: the version check stops on its tip.
    Run run = play(R"({"UpdateMode": true, "update_server": ")" + server.baseUrl() + R"(", "resource_public_key": ")" +
                       key + "\"}",
                   {"--fast", "--until", "tip: ", "--timeout", "30"});
    EXPECT_EQ(run.code, 4) << run.log;
    EXPECT_NE(lastLine(run.log).find("the start-up stopped before gameplay: 签名校验失败: unity-app-force-update"),
              std::string::npos)
        << lastLine(run.log);

    // Nobody at the update server's address: the check keeps asking, and the run says why it got no further
    // (over the time-out's 3).
    fs::remove_all(dir_ / "data");
    run = play(R"({"UpdateMode": true, "update_server": "http://127.0.0.1:)" + std::to_string(closedPort()) + "/\"}",
               {"--until", "never logged", "--timeout", "2"});
    EXPECT_EQ(run.code, 4) << run.log;
    EXPECT_NE(lastLine(run.log).find("the start-up stopped before gameplay: unity-app-force-update could not be "
                                     "fetched from http://127.0.0.1:"),
              std::string::npos)
        << lastLine(run.log);
}

}  // namespace
