// The start-up pipeline end to end inside one engine: extraction, version
// check and resource update against nginx (success paths) and the dev
// server's fault modes (failure paths).
#include <chrono>
#include <filesystem>
#include <functional>
#include <regex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/ui/Text.h"
#include "engine/web/HttpPolicy.h"
#include "engine/web/HttpTransferPool.h"
#include "util/AppConst.h"
#include "startup/DownloadThread.h"
#include "startup/GameManager.h"
#include "startup/ResLoaderManager.h"
#include "startup/UpdateFailure.h"
#include "startup/UpdatePanel.h"
#include "util/Util.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/NginxServer.h"
#include "tests/support/UpdateSite.h"
#include "tests/startup/PipelineFixture.h"

using namespace GameWork;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

using UpdatePipelineTest = PipelineTest;

// Takes a new installation through extraction, version check and resource update, and watches the
// progress text on the way. Packaged version 1 meets served version 2, so the update has changed,
// unchanged and new files to tell apart.
TEST_F(UpdatePipelineTest, FreshInstallExtractsThenUpdatesFromNginx) {
    ASSERT_TRUE(NginxServer::available());
    writePackage(appDir(), 1,
                 {{"HotFix_Project.dll", "old dll"}, {"same.txt", "unchanged"}, {"sub/a.txt", "a1"}, {"z.txt", "z"}});
    UpdateSite site;
    // Against the package, HotFix_Project.dll and sub/a.txt differ, sub/deep/new.bin is new, and
    // same.txt and z.txt are equal. The equal ones need no download.
    const FileSet served = {{"HotFix_Project.dll", "new dll"},
                            {"same.txt", "unchanged"},
                            {"sub/a.txt", "a2"},
                            {"sub/deep/new.bin", std::string(70000, 'n')},
                            {"z.txt", "z"}};
    const std::string list = site.publish(2, served);
    // A data folder left by an earlier installation is replaced.
    writeFile(dataDir() / "files.txt", "version|9|old");
    writeFile(dataDir() / "stale.bin", "stale");
    NginxServer nginx;
    ASSERT_TRUE(nginx.start(site.root())) << nginx.error();
    boot(nginx.baseUrl());

    // Collects the progress text whenever the condition is evaluated and drops repeats, so the
    // vector holds the sequence of distinct values the player would see.
    std::vector<std::string> shown;
    ASSERT_TRUE(runUntil([&] {
        auto* panel = UpdatePanel::Instance();
        if (panel && panel->textValue && (shown.empty() || shown.back() != panel->textValue->text))
            shown.push_back(panel->textValue->text);
        return initialized();
    }));
    // Extraction fills 0-20 % one entry per frame (the header takes none), then the update 20-80 %.
    const std::vector<std::string> extraction = {"8%", "12%", "16%", "20%"};
    // The four texts must appear as one unbroken run. The packaged list has five entries, the
    // header and four files, which share 20 %, so each is worth 4 %. The first file is the second
    // entry and ends on 2 * 4 = 8 %, the last on 5 * 4 = 20 %.
    EXPECT_NE(std::search(shown.begin(), shown.end(), extraction.begin(), extraction.end()), shown.end())
        << ::testing::PrintToString(shown);
    EXPECT_EQ(shown.back(), "80%");
    expectDataEquals(served, list);
    EXPECT_EQ(engine().settings().GetInt("AppVersion"), AppConst::AppVersion);
    EXPECT_EQ(nginx.requestCount("/toupdate/android/same.txt"), 0);  // extracted and current
    EXPECT_EQ(nginx.requestCount("/toupdate/android/sub/deep/new.bin?v="), 1);
    EXPECT_EQ(nginx.requestCount("/unity-app-force-update?t="), 1);
    EXPECT_EQ(AppConst::SeverResVersion, 2);
    // The web loader (version file, list) and the download worker (files) name the player alike.
    const std::string agent = engine::HttpPolicy::defaultUserAgent();
    EXPECT_TRUE(std::regex_match(agent, std::regex(R"(norhaven/\d+\.\d+\.\d+)"))) << agent;
    for (const char* uri : {"/unity-app-force-update?t=", "/toupdate/android/files.txt?v=", "/sub/deep/new.bin?v="})
        EXPECT_EQ(nginx.userAgents(uri), std::vector<std::string>{agent}) << uri;
}

TEST_F(UpdatePipelineTest, CorruptedAndCutOffDownloadsAreFetchedUntilTheyMatch) {
    writePackage(appDir(), 1, {});
    UpdateSite site;
    const FileSet served = numberedFiles(6, 40000);
    const std::string list = site.publish(2, served);
    DevServerProcess server;
    // The first two requests of a .bin path are spoiled, one corrupt and one truncated, and the
    // third is answered properly. The filter leaves the version file and the list unharmed.
    ASSERT_TRUE(server.start(site.root(), {"--fault-first", "2", "--fault", "corrupt,truncate", "--only", ".bin"}));
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    expectDataEquals(served, list);
    // The corrupted file is discarded, the cut-off one resumed where it ended.
    for (const auto& [path, content] : served) {
        EXPECT_EQ(server.requests("/" + path), (std::vector<std::string>{"200 corrupt", "200 truncate", "206 -"}))
            << path;
        // A file with a wrong MD5 leaves nothing to resume, so the second request again asks for
        // the whole. The truncated answer delivers half, and the third request starts there: for a
        // body of 40000 bytes that is "bytes=20000-".
        EXPECT_EQ(server.ranges("/" + path),
                  (std::vector<std::string>{"-", "-", "bytes=" + std::to_string(content.size() / 2) + "-"}))
            << path;
    }
    EXPECT_TRUE(readTree(dataDir()).count("f0.bin.part") == 0);
    // Six files fail once on the MD5 and once on the cut-off transfer, which gives six of each
    // message and twelve failures together.
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "文件效验失败，重新下载文件："), 6u);
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "文件下载失败，重新下载文件："), 6u);
    expectError("文件效验失败，重新下载文件：");
    expectError("文件下载失败，重新下载文件：");
    expectError("Download Error:");
    // Twelve failures counted: the eleventh raised the tip once, downloading went on.
    EXPECT_EQ(tip(), UpdateTipType::DownLoadFailed);
    // The list has seven entries with its header, and integer division makes 600 / 7 come out as
    // 85. The value therefore ends below 100 although every file is there.
    EXPECT_EQ(ResLoaderManager::Instance()->loadProcess, 6 * 100 / 7);  // the header counts in the denominator
}

TEST_F(UpdatePipelineTest, AListThatCannotBeFetchedThreeTimesEndsOnDownLoadFailed) {
    writePackage(appDir(), 1, {{"a.txt", "a"}});
    UpdateSite site;
    site.publish(2, {{"a.txt", "b"}});
    DevServerProcess server;
    // A hundred faults outlast the retries, so no attempt at the list can succeed.
    ASSERT_TRUE(server.start(site.root(), {"--fault-first", "100", "--fault", "500", "--only", "files.txt"}));
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return tip() == UpdateTipType::DownLoadFailed; }));
    // Ten more frames give a fourth request the time to appear before the count is taken.
    frames(10);
    EXPECT_EQ(server.requestCount("/files.txt"), 3);
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "LoadUpdate failed: "), 3u);
    expectError("LoadUpdate failed: ");
    EXPECT_FALSE(ResLoaderManager::Instance()->isLoading);
    EXPECT_FALSE(initialized());
    // The local list is the packaged one still.
    EXPECT_EQ(ResLoaderManager::Instance()->GetLocalResVersion("files.txt"), 1);
    // OK only hides the tip.
    UpdatePanel::Instance()->BtnOK_OnClick();
    // Two seconds is longer than the one-second wait after ConnenctionFailed, so a check started
    // by this OK would show in the request count.
    frames(20);
    EXPECT_FALSE(tipVisible());
    EXPECT_EQ(server.requestCount("/files.txt"), 3);
}

TEST_F(UpdatePipelineTest, NoNetworkShowsConnenctionFailedAndOkRetriesOneSecondLater) {
    // Offline before the boot, so the check has to stop ahead of its first request. The zero count
    // further down covers this attempt as well as the pending retry.
    startEngine({.reachability = engine::NetworkReachability::NotReachable});
    writePackage(appDir(), 1, {{"a.txt", "a"}});
    UpdateSite site;
    const std::string list = site.publish(1, {{"a.txt", "a"}});
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return tip() == UpdateTipType::ConnenctionFailed; }));
    EXPECT_TRUE(tipVisible());
    EXPECT_EQ(UpdatePanel::Instance()->textTipPanel->text, "Network disconnected!");
    // The network must be back before the delayed check starts, or that check would raise the same
    // tip again.
    engine().setReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    UpdatePanel::Instance()->BtnOK_OnClick();
    EXPECT_FALSE(tipVisible());
    frames(9);  // 0.9 s: the new check has not started
    EXPECT_EQ(server.requestCount("unity-app-force-update"), 0);
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    EXPECT_EQ(server.requestCount("unity-app-force-update"), 1);
}

TEST_F(UpdatePipelineTest, ForcedUpdateStopsTheSequence) {
    writePackage(appDir(), 1, {});
    UpdateSite site;
    // Field a is above the 20200711 with which the other cases start normally, and that forces the
    // update. Field b holds the store address with one more colon part behind it. The part after
    // the last colon is cut off, so "https:store.example/app:8443" becomes
    // "https:store.example/app".
    site.setVersionLine("a:20200712;b:https:store.example/app:8443;c:20200711;d:5|t;e:6");
    site.publish(5, {{"a.txt", "a"}});
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    // A marker value: the line offers resource versions 5 and 6, so 77 surviving shows that
    // neither was taken over.
    AppConst::SeverResVersion = 77;
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return tip() == UpdateTipType::ForcedUpdate; }));
    // Three seconds of frames in which a sequence that had not stopped would ask for the list or
    // finish.
    frames(30);
    EXPECT_FALSE(initialized());
    EXPECT_EQ(server.requestCount("files.txt"), 0);
    EXPECT_EQ(AppConst::ServerAppVersion, 20200712);
    EXPECT_EQ(AppConst::UpdateAppAddress, "https:store.example/app");
    EXPECT_EQ(AppConst::SeverResVersion, 77);
    UpdatePanel::Instance()->BtnOK_OnClick();
    EXPECT_EQ(engine().openedUrls(), std::vector<std::string>{"https:store.example/app"});
    EXPECT_TRUE(tipVisible());
}

TEST_F(UpdatePipelineTest, FortyFilesKeepAtMostThirtyTwoInFlight) {
    writePackage(appDir(), 1, {});
    UpdateSite site;
    const FileSet served = numberedFiles(40, 100);
    const std::string list = site.publish(2, served);
    DevServerProcess server;
    // The delay keeps answers outstanding long enough for the downloads to pile up to the limit.
    // With instant answers the count might never reach 32.
    ASSERT_TRUE(server.start(site.root(), {"--delay-ms", "20"}));
    boot(server.baseUrl());
    bool sawThirtyTwo = false;
    ASSERT_TRUE(runUntil([&] {
        if (auto* loader = ResLoaderManager::Instance(); loader && loader->isLoading) {
            // Sampled between frames, so this sees the limit from outside, while PeakInFlight
            // further down reports the highest count the loader itself recorded.
            const int n = loader->InFlight();
            EXPECT_LE(n, 32);
            sawThirtyTwo |= n == 32;
        }
        return initialized();
    }));
    EXPECT_TRUE(sawThirtyTwo);
    EXPECT_EQ(ResLoaderManager::Instance()->PeakInFlight(), 32);
    expectDataEquals(served, list);
}

TEST_F(UpdatePipelineTest, AnInterruptedUpdateConvergesWithoutRefetchingGoodFiles) {
    writePackage(appDir(), 1, {});
    UpdateSite site;
    // Eight files that arrive and two that cannot make ten entries, or eleven with the list
    // header. The name prefixes let the server's fault filter and the request counts address each
    // group.
    FileSet served = numberedFiles(8, 5000, "good");
    for (auto& [path, content] : numberedFiles(2, 5000, "late")) served[path] = content;
    const std::string list = site.publish(2, served);
    {
        // The "late" files never arrive whole: the run is ended half-way.
        DevServerProcess failing;
        // The fault count is far beyond what the run can use up, so every answer for a "late" file
        // is cut short.
        ASSERT_TRUE(failing.start(site.root(), {"--fault-first", "1000000", "--fault", "truncate", "--only", "late"}));
        boot(failing.baseUrl());
        ASSERT_TRUE(runUntil([&] {
            auto* loader = ResLoaderManager::Instance();
            // Eight of eleven entries is 800 / 11 = 72 in whole numbers. As the "late" files
            // cannot complete, reaching 72 means that the eight good files are in place.
            return loader && loader->isLoading && loader->loadProcess >= 8 * 100 / 11;
        }));
        // The count covers both "late" files together, and four requests for two files mean that
        // at least one was tried again before the run ends.
        EXPECT_TRUE(runUntil([&] { return failing.requestCount("late") >= 4; }));
        EXPECT_TRUE(expectedError("Download Error:" + (dataDir() / "late0.bin").string()));
        EXPECT_TRUE(expectedError("文件下载失败，重新下载文件：" + (dataDir() / "late0.bin").string()));
        // Allowed and not expected, because the run may end before the second file has reported a
        // failure.
        allowError("late1.bin");
        startEngine({});  // the process ends
        // The transfer pool is shared by the whole process and outlives the engine. Without this
        // wait a transfer of the first run could still be active when the second run works on the
        // same data folder.
        engine::HttpTransferPool::shared().waitIdle();
    }
    // The list is replaced after its files are complete. Still at version 1, it makes the next
    // start see the update as due.
    EXPECT_EQ(readFile(dataDir() / "files.txt"), resourceListText(1, {}));  // the old list stays
    checkErrorLines();
    DevServerProcess healthy;
    ASSERT_TRUE(healthy.start(site.root()));
    boot(healthy.baseUrl());
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    expectDataEquals(served, list);
    // Files already present with the right content are recognised although the local list does not
    // name them. The two "late" files cost one request each.
    EXPECT_EQ(healthy.requestCount("good"), 0);
    EXPECT_EQ(healthy.requestCount("late"), 2);
    EXPECT_FALSE(log_.contains("解包"));  // no second extraction
}

TEST_F(UpdatePipelineTest, ListFailureWithoutNetworkEndsOnConnenctionFailed) {
    writePackage(appDir(), 1, {});
    UpdateSite site;
    site.publish(2, {{"a.txt", "a"}});
    DevServerProcess server;
    // The 200 ms delay leaves time to take the device offline between the start of loading and the
    // failed answer for the list. The single fault lets the later attempt succeed.
    ASSERT_TRUE(server.start(site.root(),
                             {"--delay-ms", "200", "--fault-first", "1", "--fault", "500", "--only", "files.txt"}));
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return ResLoaderManager::Instance() && ResLoaderManager::Instance()->isLoading; }));
    engine().setReachability(engine::NetworkReachability::NotReachable);  // the list fails while the device is offline
    ASSERT_TRUE(runUntil([&] { return tip() == UpdateTipType::ConnenctionFailed; }));
    EXPECT_TRUE(expectedError("LoadUpdate failed: "));
    EXPECT_FALSE(ResLoaderManager::Instance()->isLoading);
    frames(20);
    // Offline, the first failure ends the update at once, where a reachable network would allow
    // three attempts.
    EXPECT_EQ(server.requestCount("files.txt"), 1);
    engine().setReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    UpdatePanel::Instance()->BtnOK_OnClick();  // a new version check, then the update
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    // OK goes back to the version check and does not merely repeat the list download, hence the
    // second request.
    EXPECT_EQ(server.requestCount("unity-app-force-update"), 2);
    EXPECT_EQ(readFile(dataDir() / "a.txt"), "a");
}

// Field d carries the version for the folder "toupdate" and field e the one for "iptest". The
// normal folder is used when field c matches the app's version and the white list is off. In the
// first case that gives version 5, while the white list or a lower field c switches to "iptest"
// and 6.
TEST_F(UpdatePipelineTest, TheVersionLineChoosesTheResourceFolderAndVersion) {
    // version line, white list on -> folder the resources come from
    const struct {
        const char* line;
        bool whiteList;
        const char* folder;
        int version;
    } cases[] = {
        {"a:20200711;b:s:x;c:20200711;d:5|t;e:6", false, "toupdate", 5},
        {"a:20200711;b:s:x;c:20200711;d:5|t;e:6", true, "iptest", 6},
        {"a:20200711;b:s:x;c:20200710;d:5|t;e:6", false, "iptest", 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line + std::string(c.whiteList ? " white list" : ""));
        startEngine({});
        // Also removes the TestMode of the previous case, which would otherwise keep the white
        // list on for the third one.
        engine().settings().DeleteAll();
        fs::remove_all(dataDir());
        checkErrorLines();
        AppConst::ResetDefaults();
        AppConst::UpdateMode = true;
        writePackage(appDir(), 1, {});
        if (c.whiteList) engine().settings().SetInt("TestMode", 2);
        UpdateSite site;
        site.setVersionLine(c.line);
        // The file's content is the name of its folder, so reading it back later tells where the
        // download came from.
        site.publish(c.version, {{"a.txt", c.folder}}, c.folder);
        DevServerProcess server;
        ASSERT_TRUE(server.start(site.root()));
        boot(server.baseUrl());
        ASSERT_TRUE(runUntil([&] { return initialized(); }));
        EXPECT_EQ(readFile(dataDir() / "a.txt"), c.folder);
        EXPECT_EQ(AppConst::SeverResVersion, c.version);
        EXPECT_EQ(AppConst::WebResState, std::string(c.folder) == "iptest" ? 1 : 0);
    }
}

TEST_F(UpdatePipelineTest, WithUpdateModeOffTheCheckStillRunsButNothingIsDownloaded) {
    AppConst::UpdateMode = false;
    writePackage(appDir(), 1, {{"a.txt", "packaged"}});
    UpdateSite site;
    // Version 99 against the packaged 1 would make an update due, so the missing list request
    // comes from UpdateMode alone.
    site.setVersionLine("a:20200711;b:s:x;c:20200711;d:99|t;e:99");
    site.publish(99, {{"a.txt", "served"}});
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    EXPECT_EQ(server.requestCount("unity-app-force-update"), 1);
    EXPECT_EQ(server.requestCount("files.txt"), 0);
    EXPECT_EQ(readFile(dataDir() / "a.txt"), "packaged");
}

TEST_F(UpdatePipelineTest, TheServerVersionIsLoggedBeforeTheLocalListIsRead) {
    AppConst::UpdateMode = false;
    engine().settings().SetInt("AppVersion", AppConst::AppVersion);  // installed: no extraction
    writeFile(dataDir() / "files.txt", "version|1|t");
    UpdateSite site;
    site.setVersionLine("a:20200711;b:s:x;c:20200711;d:7|t;e:7");
    site.publish(7, {{"a.txt", "served"}});
    DevServerProcess server;
    // The 300 ms delay opens the gap in which the list can be removed: the request has been
    // counted, but its answer is not in yet.
    ASSERT_TRUE(server.start(site.root(), {"--delay-ms", "300"}));
    boot(server.baseUrl());
    // The local list goes while the version file is on its way.
    ASSERT_TRUE(runUntil([&] { return server.requestCount("unity-app-force-update") >= 1; }));
    fs::remove(dataDir() / "files.txt");
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    // Log entries are walked in order and the marker is stored, not the full text, so the vector
    // shows the relative order and any repeat. The missing list counts as version 0.
    std::vector<std::string> order;
    for (const auto& e : log_.entries())
        for (const char* line : {"热更资源版本7", "File Not Exists-->>", "本地资源版本0"})
            if (e.text.find(line) != std::string::npos) order.push_back(line);
    EXPECT_EQ(order, (std::vector<std::string>{"热更资源版本7", "File Not Exists-->>", "本地资源版本0"}));
}

// The network is tested again when the version file has arrived: gone by
// then, the check ends on ConnenctionFailed; OK checks again a second later.
TEST_F(UpdatePipelineTest, NoNetworkWhenTheVersionFileIsEvaluatedShowsConnenctionFailed) {
    writePackage(appDir(), 1, {});
    UpdateSite site;
    site.publish(1, {});
    DevServerProcess server;
    // The delay allows the network to be switched off after the request went out and before its
    // answer is evaluated, so the first test for a network passes and the second fails.
    ASSERT_TRUE(server.start(site.root(), {"--delay-ms", "300"}));
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return server.requestCount("unity-app-force-update") >= 1; }));
    engine().setReachability(engine::NetworkReachability::NotReachable);
    ASSERT_TRUE(runUntil([&] { return tip() == UpdateTipType::ConnenctionFailed; }));
    EXPECT_TRUE(tipVisible());
    EXPECT_FALSE(log_.contains("热更资源版本")) << "nothing of the file was read";
    EXPECT_FALSE(initialized());
    engine().setReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    UpdatePanel::Instance()->BtnOK_OnClick();
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    // The first answer arrived but went unused, so OK has to fetch the file again.
    EXPECT_EQ(server.requestCount("unity-app-force-update"), 2);
}

// The Windows player reads its line in the desktop layout: field 1 is the
// resource version and title, field 4 the test version; the build fields
// are not read, so no forced update is possible.
TEST_F(UpdatePipelineTest, TheDesktopLayoutReadsOnlyTheResourceFields) {
    // Its data folder is "c:/norhaven/", relative to the working folder.
    const fs::path cwd = fs::current_path();
    // The data folder is relative, so the working folder moves into the test's own directory to
    // keep the files there.
    fs::current_path(dir_.path());
    startEngine({.platform = engine::RuntimePlatform::WindowsPlayer});
    AppConst::UpdateMode = true;
    writePackage(appDir(), 1, {});
    AppConst::UpdateAppAddress = "unchanged";
    UpdateSite site;
    // Read in the mobile layout, field a would force an update and field d would give version 3.
    // Version 7 with ServerAppVersion still 0 shows that field b was used and field a left alone.
    site.setVersionLine("a:99999999;b:7|desk;c:20200712;d:3|dev;e:9");
    const std::string list = site.publish(7, {{"a.txt", "desktop"}});
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    boot(server.baseUrl());
    const bool done = runUntil([&] { return initialized(); });
    // Restored before the assertion, because a failing ASSERT_TRUE returns from the test at once
    // and would leave the process in the temporary folder.
    fs::current_path(cwd);
    ASSERT_TRUE(done) << "tip " << static_cast<int>(tip());
    EXPECT_EQ(AppConst::SeverResVersion, 7);
    EXPECT_EQ(AppConst::ServerAppVersion, 0);
    EXPECT_EQ(AppConst::UpdateAppAddress, "unchanged");
    EXPECT_EQ(AppConst::WebResState, 0);
    EXPECT_EQ(readFile(dir_.path() / "c:/norhaven/a.txt"), "desktop");
}

TEST_F(UpdatePipelineTest, AFailedVersionDownloadRestartsTheCheckWithoutATip) {
    allowError("Download Error:");
    const struct {
        const char* fault;
        const char* logged;
    } cases[] = {
        {"404", "(404)"},
        {"endless", "1048576"},  // the version file is capped like the lists; the error names the limit
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        startEngine({});
        engine().settings().DeleteAll();
        fs::remove_all(dataDir());
        log_.clear();
        // 1 << 20 is 1048576, the number the "endless" case looks for in the error. The limit also
        // ends an answer that would otherwise never finish.
        AppConst::MaxListBytes = 1 << 20;
        writePackage(appDir(), 1, {});
        UpdateSite site;
        site.publish(1, {});
        DevServerProcess server;
        // One fault spoils the first request and leaves the second alone, so the expected count is
        // two.
        ASSERT_TRUE(
            server.start(site.root(), {"--fault-first", "1", "--fault", c.fault, "--only", "unity-app-force-update"}));
        boot(server.baseUrl());
        bool tipSeen = false;
        ASSERT_TRUE(runUntil([&] {
            // Gathered on each evaluation, so a tip that appears and is hidden again before the
            // end is still noticed.
            tipSeen |= tipVisible();
            return initialized();
        }));
        EXPECT_FALSE(tipSeen);
        EXPECT_EQ(server.requestCount("unity-app-force-update"), 2);
        EXPECT_TRUE(log_.contains(engine::LogLevel::Error, c.logged));
    }
}

TEST_F(UpdatePipelineTest, AVersionFileRefusedForGoodIsAskedForAtAGrowingPace) {
    expectError("The remote server returned an error: (404)");
    writePackage(appDir(), 1, {});
    UpdateSite site;
    site.publish(1, {});
    DevServerProcess server;
    // A thousand faults are more than the run can ask for, so the file stays refused throughout.
    ASSERT_TRUE(
        server.start(site.root(), {"--fault-first", "1000", "--fault", "404", "--only", "unity-app-force-update"}));
    boot(server.baseUrl());
    // 10 s of frames: at once, then after 1 s, 2 s and 4 s; the next one waits 8 s.
    std::vector<int> requestFrames;
    for (int frame = 0; frame < 100; ++frame) {
        // A frame advances the engine's clock by 0.1 s however little real time passes. Without
        // the wait below, many frames could go by during one request and blur the spacing.
        frames(1);
        // Each request is answered before the next frame, as a real frame would wait.
        for (int i = 0;
             i < 5000 && (DownloadThread::QueuedCount() > 0 || engine::HttpTransferPool::shared().inFlight() > 0); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The server's count is cumulative; the loop adds the current frame once for each request
        // that is new since the last look.
        const int n = server.requestCount("unity-app-force-update");
        while (static_cast<int>(requestFrames.size()) < n) requestFrames.push_back(frame);
    }
    // The first request and four retries, at roughly 0, 0, 1, 3 and 7 s. The next would be due
    // near 15 s, beyond the 10 s that are run.
    EXPECT_EQ(requestFrames.size(), 5u) << ::testing::PrintToString(requestFrames);
    EXPECT_FALSE(tipVisible());
    EXPECT_FALSE(initialized());
}

TEST_F(UpdatePipelineTest, WithAKeySetTheVersionFileMustBeSigned) {
    allowError("签名校验失败: unity-app-force-update");
    const std::string pack = packTool();
    // Creates the key pair used by all cases: "key" signs, and "key.pub" is what the client is
    // given. A failure stops the test here, as no case could be judged without it.
    ASSERT_EQ(std::system((pack + " keygen " + (dir_.path() / "key").string() + " >/dev/null").c_str()), 0);
    const struct {
        const char* name;
        bool sign;
        bool tamper;
        const char* signature;  // served instead of the real one, unless null
        bool trusted;
    } cases[] = {{"signed", true, false, nullptr, true},
                 {"unsigned", false, false, nullptr, false},
                 {"changed after signing", true, true, nullptr, false},
                 {"empty signature", false, false, "", false},
                 {"garbage signature", false, false, "not a signature", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startEngine({});
        engine().settings().DeleteAll();
        fs::remove_all(dataDir());
        log_.clear();
        AppConst::ResetDefaults();
        AppConst::UpdateMode = true;
        // Set after ResetDefaults and before the boot, so that it is in force when the version
        // file arrives.
        AppConst::ResourcePublicKey = readFile(dir_.path() / "key.pub");
        // An installed data folder with the file of the last check: a refused answer leaves it as it was.
        engine().settings().SetInt("AppVersion", AppConst::AppVersion);
        writeFile(dataDir() / "files.txt", resourceListText(1, {}));
        writeFile(dataDir() / "unity-app-force-update", "kept from the last check");
        // Taken before the boot, so that the comparison at the end covers the list and the kept
        // version file together.
        const FileSet before = readTree(dataDir());
        UpdateSite site;
        site.publish(1, {});
        // The list is signed in every case, so the outcome depends on the version file alone and
        // the "signed" case can run to its end.
        std::system(
            (pack + " sign " + (site.resDir() / "files.txt").string() + " " + (dir_.path() / "key").string()).c_str());
        const fs::path version = fs::path(site.root()) / "norhavn/hotfix/unity-app-force-update";
        if (c.sign) std::system((pack + " sign " + version.string() + " " + (dir_.path() / "key").string()).c_str());
        // Replaced after signing, so the signature belongs to the former text. If the new line
        // were accepted, its field b would show up in UpdateAppAddress.
        if (c.tamper) site.setVersionLine("a:20200712;b:https:evil.example/app;c:20200711;d:1|t;e:1");
        if (c.signature) writeFile(version.string() + ".sig", c.signature);
        DevServerProcess server;
        ASSERT_TRUE(server.start(site.root()));
        boot(server.baseUrl());
        // Ends on success or on a tip, so an unexpected outcome is reported by the next check and
        // does not wait for the time limit.
        ASSERT_TRUE(runUntil([&] { return initialized() || tip() != UpdateTipType::None; }));
        EXPECT_EQ(initialized(), c.trusted);
        if (!c.trusted) {
            EXPECT_EQ(tip(), UpdateTipType::CheckFailed);
            EXPECT_TRUE(log_.contains(engine::LogLevel::Error, "签名校验失败: unity-app-force-update"));
            EXPECT_EQ(UpdateFailure::Kind(), UpdateFailureKind::Untrusted);
            EXPECT_EQ(AppConst::UpdateAppAddress, "");  // nothing of the file was believed
            // Compares names and contents, so a refused file that was stored, even under another
            // name, would be found.
            EXPECT_EQ(readTree(dataDir()), before);
        } else {
            EXPECT_EQ(readFile(dataDir() / "unity-app-force-update"), readFile(version));
        }
        // The key is static and outlives the engine run, so it is cleared to keep it from reaching
        // whatever runs next.
        AppConst::ResourcePublicKey.clear();
    }
}

}  // namespace
