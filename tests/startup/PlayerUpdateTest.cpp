// The player binary from an empty data folder against nginx: extraction,
// version check and update, ending with exactly the server's resources.
#include <gtest/gtest.h>

#include "app/ProgressDisplay.h"
#include "util/Util.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/NginxServer.h"
#include "tests/support/UpdateSite.h"

using namespace testsupport;
namespace fs = std::filesystem;

TEST(PlayerUpdateTest, UpdatesAnEmptyDataFolderToExactlyTheServersResources) {
    TempDir dir;
    writePackage(dir / "app", 1, {{"HotFix_Project.dll", "packaged dll"}, {"config/a.json", "{}"}});
    UpdateSite site;
    FileSet served = {{"HotFix_Project.dll", "served dll"}, {"config/a.json", "{\"v\":2}"}};
    for (int i = 0; i < 50; ++i) served["bundles/b" + std::to_string(i) + ".unity3d"] = std::string(20000 + i, 'x');
    const std::string list = site.publish(2, served);
    NginxServer nginx;
    ASSERT_TRUE(nginx.start(site.root())) << nginx.error();
    writeFile(dir / "config.json", "{\"update_server\": \"" + nginx.baseUrl() + "\", \"UpdateMode\": true}");

    ChildProcess player;
    ASSERT_TRUE(player.start(playerArgs(dir.path(), {"--fast", "--until", "Initialize OK!!!", "--timeout", "60"}),
                             (dir / "stderr.log").string()));
    // The served "dll" is no assembly: the update is complete, the load that follows stops the start-up.
    ASSERT_EQ(player.wait(std::chrono::seconds(90)), 4) << readFile(dir / "player.log");

    FileSet expected;
    for (const auto& [path, content] : served) expected[path] = GameWork::Util::md5(content);
    expected["files.txt"] = GameWork::Util::md5(list);
    FileSet actual;
    for (const auto& [path, content] : readTree(dir / "data/norhaven"))
        if (path != "unity-app-force-update") actual[path] = GameWork::Util::md5(content);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(readFile(dir / "data/norhaven/files.txt"), list);
    const std::string log = readFile(dir / "player.log");
    EXPECT_NE(log.find("Initialize OK!!!"), std::string::npos);
    EXPECT_NE(log.find("resources are not signed"), std::string::npos);
    // Not a terminal: the progress is logged as it changes.
    EXPECT_NE(log.find("progress 20%"), std::string::npos);
    EXPECT_NE(log.find("progress 80%"), std::string::npos);
    EXPECT_EQ(nginx.requestCount("bundles/b7.unity3d?v="), 1);
}

// A server that never answers the list: the time-out still ends the player, whatever its workers do.
TEST(PlayerUpdateTest, TheTimeOutEndsThePlayerWhileAListStalls) {
    TempDir dir;
    writePackage(dir / "app", 1, {});
    UpdateSite site;
    site.publish(2, {{"a.txt", "a"}});
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root(), {"--fault-first", "1000", "--fault", "stall", "--only", "files.txt"}));
    writeFile(dir / "config.json", "{\"update_server\": \"" + server.baseUrl() + "\", \"UpdateMode\": true}");
    ChildProcess player;
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(player.start(playerArgs(dir.path(), {"--timeout", "2"}), (dir / "stderr.log").string()));
    EXPECT_EQ(player.wait(std::chrono::seconds(20)), 3) << readFile(dir / "player.log");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(9));
    EXPECT_GE(server.requestCount("/files.txt"), 1);
}

// A refused list is not the network's fault: its reason goes beside the tip, whose text stays.
TEST(PlayerUpdateTest, ARefusedListShowsItsReasonBesideTheTip) {
    TempDir dir;
    writePackage(dir / "app", 1, {});
    UpdateSite site;
    site.publish(2, {});
    const std::string md5 = GameWork::Util::md5("a");
    site.writeList("version|2|t\na.txt|" + md5 + "|1\na.txt|" + md5 + "|1");
    NginxServer nginx;
    ASSERT_TRUE(nginx.start(site.root())) << nginx.error();
    writeFile(dir / "config.json", "{\"update_server\": \"" + nginx.baseUrl() + "\", \"UpdateMode\": true}");
    ChildProcess player;
    ASSERT_TRUE(player.start(playerArgs(dir.path(), {"--fast", "--until", "tip: ", "--timeout", "60"}),
                             (dir / "stderr.log").string()));
    // The start-up stands on the tip: the status says so.
    ASSERT_EQ(player.wait(std::chrono::seconds(90)), 4) << readFile(dir / "player.log");
    const std::string log = readFile(dir / "player.log");
    EXPECT_NE(
        log.find("tip: Resource update failed, please check the network! (resource list names a path twice: a.txt|"),
        std::string::npos)
        << log;
    EXPECT_EQ(nginx.requestCount("/files.txt?v="), 3);
}

TEST(PlayerUpdateTest, TheLiveLineShowsBarPercentSpeedAndTip) {
    EXPECT_EQ(player::ProgressDisplay::Line(50, "512.00 kb/s 3.5M", "", 10), "[#####-----]  50%  512.00 kb/s 3.5M");
    EXPECT_EQ(player::ProgressDisplay::Line(150, "", "Network disconnected!", 4), "[####] 100%  Network disconnected!");
    EXPECT_EQ(player::ProgressDisplay::Line(-3, "", "", 4), "[----]   0%");
    // A failure that is not the network's shows its reason beside the tip.
    EXPECT_EQ(
        player::ProgressDisplay::Line(20, "", "Resource update failed, please check the network!",
                                      "resource list names a path twice: a|b|1", 4),
        "[----]  20%  Resource update failed, please check the network! (resource list names a path twice: a|b|1)");
    EXPECT_EQ(player::ProgressDisplay::Line(20, "", "", "a reason without a tip", 4), "[----]  20%");
}
