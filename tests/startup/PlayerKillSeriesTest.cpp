// The player killed (SIGKILL) at six random moments of an update from a
// rate-limited server (nginx, lighttpd, Apache, the dev server), restarted each time: the data
// folder ends exactly like the server's, and partial files are resumed rather
// than fetched again, whether or not the server sends validators.
#include <signal.h>

#include <chrono>
#include <iostream>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "engine/web/PartialDownload.h"
#include "util/Util.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/MatrixServer.h"
#include "tests/support/UpdateSite.h"

using namespace testsupport;
namespace fs = std::filesystem;

namespace {

bool waitForText(const fs::path& file, const std::string& text, std::chrono::milliseconds timeout) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < until) {
        if (readFile(file).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

class PlayerKillSeriesTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PlayerKillSeriesTest, SixKillsDuringAnUpdateEndByteIdenticalAndResumePartials) {
    MatrixServer server(GetParam());
    ASSERT_TRUE(server.available()) << GetParam() << " is not installed";
    std::mt19937 rng(20200711);
    TempDir dir;
    writePackage(dir / "app", 1, {});
    UpdateSite site;
    FileSet served;
    uint64_t setSize = 0;
    // Three files of about 10 MB and twenty small ones, of random bytes.
    auto randomBytes = [&rng](size_t n) {
        std::string s(n, '\0');
        for (auto& c : s) c = static_cast<char>(rng());
        return s;
    };
    const size_t mb = 1 << 20;
    const size_t bigSizes[] = {10 * mb + 17, 10 * mb + 5, 10 * mb - 3};
    for (size_t i = 0; i < 3; ++i) served["bundles/big" + std::to_string(i) + ".unity3d"] = randomBytes(bigSizes[i]);
    for (int i = 0; i < 20; ++i) served["config/c" + std::to_string(i) + ".json"] = randomBytes(3000 + 100 * i);
    for (const auto& [path, content] : served) setSize += content.size();
    const std::string list = site.publish(2, served);

    // Per connection: a 10 MB file takes twenty seconds. The servers send a second's share at a time; what
    // is still in the socket buffers at a kill is counted as served and lost, so larger shares cost more.
    ASSERT_TRUE(server.start(site.root(), 512)) << GetParam();
    writeFile(dir / "config.json", "{\"update_server\": \"" + server.baseUrl() + "\", \"UpdateMode\": true}");
    auto args = [&](int run) {
        return std::vector<std::string>{playerBinary(),
                                        "--app-dir",
                                        (dir / "app").string(),
                                        "--data-root",
                                        (dir / "data").string(),
                                        "--config",
                                        (dir / "config.json").string(),
                                        "--network",
                                        "wifi",
                                        "--until",
                                        "Initialize OK!!!",
                                        "--timeout",
                                        "60",
                                        "--log",
                                        (dir / ("run" + std::to_string(run) + ".log")).string()};
    };

    std::uniform_int_distribution<int> moment(100, 1500);  // ms into the update
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const fs::path log = dir / ("run" + std::to_string(run) + ".log");
        ChildProcess player;
        ASSERT_TRUE(player.start(args(run), (dir / "stderr.log").string()));
        ASSERT_TRUE(waitForText(log, "LoadUpdate---->>>", std::chrono::seconds(20))) << readFile(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(moment(rng)));
        ASSERT_EQ(readFile(log).find("Initialize OK!!!"), std::string::npos) << "the update ended before the kill";
        ::kill(player.pid(), SIGKILL);
        player.wait(std::chrono::seconds(10));
    }
    // Partials were left behind and are what the next run resumes.
    int partials = 0;
    for (const auto& [path, content] : readTree(dir / "data/norhaven"))
        partials += engine::PartialDownload::IsPartialName(path) ? 1 : 0;
    EXPECT_GT(partials, 0);

    ChildProcess last;
    ASSERT_TRUE(last.start(args(6), (dir / "stderr.log").string()));
    // The run ends at the hand-over to the gameplay load; no assembly is served, so a load that
    // fails before that frame is over (as it does at once where the runtime is off) ends it with 4.
    const int code = last.wait(std::chrono::seconds(90));
    ASSERT_TRUE(code == 0 || code == 4) << code << "\n" << readFile(dir / "run6.log");

    FileSet expected;
    for (const auto& [path, content] : served) expected[path] = GameWork::Util::md5(content);
    expected["files.txt"] = GameWork::Util::md5(list);
    FileSet actual;
    for (const auto& [path, content] : readTree(dir / "data/norhaven"))
        if (path != "unity-app-force-update") actual[path] = GameWork::Util::md5(content);
    EXPECT_EQ(actual, expected);

    // Every resource file request, cut off by a kill or not; the lists are not part of the set.
    server.stop();
    const uint64_t bytes =
        server.bytesServed("/toupdate/android/bundles/") + server.bytesServed("/toupdate/android/config/");
    const double ratio = static_cast<double>(bytes) / static_cast<double>(setSize);
    const std::string log = server.accessLog();
    std::cout << "kill series (" << GetParam() << "): " << bytes << " bytes served for a set of " << setSize
              << " bytes (" << ratio << "x)\n";
    ::testing::Test::RecordProperty("bytes_served", std::to_string(bytes));
    ::testing::Test::RecordProperty("set_size", std::to_string(setSize));
    // Without resuming, six kills cost about three sets; what a loaded machine leaves in the
    // socket buffers at each kill costs a few per cent more.
    if (ratio > 1.3 || ratio < 1.0) std::cout << log;
    EXPECT_LE(ratio, 1.3);
    EXPECT_GE(ratio, 1.0);
    EXPECT_NE(log.find("bytes="), std::string::npos) << "partials were resumed with ranges";
}

INSTANTIATE_TEST_SUITE_P(Servers, PlayerKillSeriesTest,
                         ::testing::Values("nginx", "lighttpd", "lighttpd_bare", "apache", "devserver"),
                         [](const auto& info) { return info.param; });

}  // namespace
