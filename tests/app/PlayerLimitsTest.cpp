// The player at the far ends of its numbers: the longest frame step costs no
// more memory than a short one, the longest time-out still lets the run end
// normally, and max_asset_bytes is read within its range. (The tree scene
// needs no start-up, so each run ends with 0.)
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/ChildProcess.h"
#include "tests/support/EngineFixture.h"

namespace {

using PlayerRun = testsupport::FinishedRun;

PlayerRun runPlayer(const testsupport::TempDir& dir, std::vector<std::string> args) {
    std::vector<std::string> argv = {testsupport::binaryDir() + "/bin/norhaven", "--app-dir",
                                     (dir.path() / "app").string(), "--data-root", (dir.path() / "data").string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::filesystem::remove(dir.path() / "stderr.txt");
    return testsupport::runToEnd(argv, (dir.path() / "stderr.txt").string());
}

TEST(PlayerLimitsTest, TheLongestFrameIsMixedInBoundedMemory) {
    testsupport::TempDir dir;
    const PlayerRun normal = runPlayer(dir, {"--scene", "tree", "--fast", "--fps", "30", "--frames", "2"});
    ASSERT_EQ(normal.exitCode, 0) << normal.output;
    const PlayerRun slow = runPlayer(dir, {"--scene", "tree", "--fast", "--fps", "1", "--frames", "2"});
    ASSERT_EQ(slow.exitCode, 0) << slow.output;
    EXPECT_LT(slow.peakRssMb, normal.peakRssMb + 64) << "normal run: " << normal.peakRssMb << " MB";
}

TEST(PlayerLimitsTest, TheLongestTimeOutStillLetsTheRunEnd) {
    testsupport::TempDir dir;
    const PlayerRun run = runPlayer(dir, {"--scene", "tree", "--fast", "--frames", "3", "--timeout", "1e6"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

TEST(PlayerLimitsTest, MaxAssetBytesOutsideItsRangeExitsWithTwoNamingTheRange) {
    testsupport::TempDir dir;
    for (const char* value : {"0", "1048575", "536870913", "1e300", "-1", "\"64\"", "16.5"}) {
        testsupport::writeFile(dir.path() / "config.json", std::string(R"({"max_asset_bytes": )") + value + "}");
        const PlayerRun run = runPlayer(dir, {"--config", (dir.path() / "config.json").string(), "--frames", "1"});
        EXPECT_EQ(run.exitCode, 2) << value << "\n" << run.output;
        EXPECT_NE(run.output.find("\"max_asset_bytes\" must be a whole number of bytes from 1048576 to 536870912"),
                  std::string::npos)
            << value << "\n"
            << run.output;
    }
    testsupport::writeFile(dir.path() / "config.json", R"({"max_asset_bytes": 1048576})");
    const PlayerRun run = runPlayer(
        dir, {"--config", (dir.path() / "config.json").string(), "--scene", "tree", "--fast", "--frames", "1"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("unknown key"), std::string::npos) << run.output;
}

}  // namespace
