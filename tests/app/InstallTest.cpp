// The SDK installs into a prefix and the player runs from there, with
// nothing of the build tree: GameWork.dll, scene data and the city's bundles
// come from PREFIX/lib/norhaven.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

int shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstallTest, ThePlayerRunsFromAnInstalledPrefix) {
    TempDir dir;
    const fs::path prefix = dir / "sdk";
    const std::string install = std::string(NH_CMAKE_COMMAND) + " --install " + binaryDir() + " --prefix " +
                                prefix.string() + " --strip > " + (dir / "install.log").string() + " 2>&1";
    ASSERT_EQ(shell(install), 0) << readFile(dir / "install.log");
    for (const char* file : {"bin/norhaven", "bin/norhaven-pack", "bin/norhaven-devserver", "bin/norhaven-tree",
                             "bin/norhaven-cityart", "bin/norhaven-sounds", "lib/norhaven/GameWork.dll",
                             "lib/norhaven/scenes/Main.json", "lib/norhaven/citybundles/bundles.manifest"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;

    // A gameplay assembly in development mode: the script domain needs the installed GameWork.dll.
    fs::create_directories(dir / "app/StreamingAssets");
    for (const char* file : {"HotFix_Project.dll", "HotFix_Project.pdb"})
        fs::copy_file(fs::path(binaryDir()) / "fixtures/hotfix/Entry" / file, dir / "app/StreamingAssets" / file);
    writeFile(dir / "config.json", R"({"DebugMode": true})");
    const std::string player = (prefix / "bin/norhaven").string();
    const std::string common = " --app-dir " + (dir / "app").string() + " --data-root " + (dir / "data").string() +
                               " --config " + (dir / "config.json").string() + " --log " +
                               (dir / "player.log").string();
    // From another folder, so nothing is found by a relative path.
    EXPECT_EQ(shell("cd / && " + player + common + " --fast --until GameEnter.Init --frames 600 > /dev/null 2>&1"), 0)
        << readFile(dir / "player.log");
    EXPECT_NE(readFile(dir / "player.log").find("GameEnter.Init"), std::string::npos);

    // The demo city from the installed bundles and scene data.
    EXPECT_EQ(shell("cd / && " + player + common + " --scene city --fast --frames 5 --screen 72x128 > /dev/null 2>&1"),
              0)
        << readFile(dir / "player.log");
    EXPECT_EQ(shell(prefix.string() + "/bin/norhaven-pack --version > /dev/null"), 0);
}

}  // namespace
