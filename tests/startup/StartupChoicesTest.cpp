// Start-up faults that end on a tip whose OK tries again, and the Android
// extraction through the web loader.
#include <gtest/gtest.h>

#include "startup/GameManager.h"
#include "startup/ResLoaderManager.h"
#include "startup/UpdateFailure.h"
#include "tests/startup/PipelineFixture.h"
#include "tests/support/DevServerProcess.h"

using namespace GameWork;
using namespace testsupport;

namespace {

using StartupChoicesTest = PipelineTest;

// Each broken version file is served first and then repaired on disk while the same server keeps
// running, so the second check started by OK can succeed without a restart.
TEST_F(StartupChoicesTest, AnUnreadableVersionLineShowsATipWhoseOkChecksAgain) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a:20200711;b:s:x;c:20200711;d:2|t;e:2\nonly two lines", "line 3"},
        {"x\ny\na:20200711;b:s", "line 3"},
        {"x\ny\na:2020x;b:s:x;c:20200711;d:2|t;e:2", "field 0"},
        {"x\ny\na:20200711;b:s:x;c:20200711;d:two|t;e:2", "field 3"},
    };
    for (const auto& [file, named] : cases) {
        SCOPED_TRACE(file);
        startEngine({});
        // Settings and data folder are emptied for each case, because an AppVersion kept from the
        // previous one would count as installed and skip the extraction.
        engine().settings().DeleteAll();
        fs::remove_all(dataDir());
        AppConst::ResetDefaults();
        writePackage(appDir(), 1, {});
        UpdateSite site;
        site.publish(1, {});
        // Written after publish so that this text is the one served, whatever publish left there.
        writeFile(fs::path(site.root()) / "norhavn/hotfix/unity-app-force-update", file);
        DevServerProcess server;
        ASSERT_TRUE(server.start(site.root()));
        checkErrorLines();
        boot(server.baseUrl());
        ASSERT_TRUE(runUntil([&] { return tip() == UpdateTipType::CheckFailed; }));
        EXPECT_TRUE(expectedError("version file line 3"));
        EXPECT_EQ(UpdateFailure::Kind(), UpdateFailureKind::VersionRefused);
        EXPECT_TRUE(expectedError(named));
        EXPECT_FALSE(initialized());
        site.setVersionLine("a:20200711;b:s:x;c:20200711;d:1|t;e:1");
        UpdatePanel::Instance()->BtnOK_OnClick();
        EXPECT_FALSE(tipVisible());
        ASSERT_TRUE(runUntil([&] { return initialized(); }));
        // One request for the refused file and one for the repaired file.
        EXPECT_EQ(server.requestCount("unity-app-force-update"), 2);
    }
}

TEST_F(StartupChoicesTest, APackagedFileThatCannotBeCopiedShowsATipWhoseOkExtractsAgain) {
    writePackage(appDir(), 1, {{"a.txt", "a"}, {"b.txt", "b"}});
    // The packaged list still names b.txt, so the copy fails on a listed entry.
    fs::remove(appDir() / "StreamingAssets/b.txt");
    UpdateSite site;
    site.setVersionLine("a:20200711;b:s:x;c:20200711;d:1|t;e:1");
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return tip() == UpdateTipType::ExtractFailed; }));
    EXPECT_TRUE(expectedError("b.txt"));
    // The version is stored after a complete extraction. Still 0 here, it makes the retry extract
    // again, and the version file has not been asked for.
    EXPECT_EQ(engine().settings().GetInt("AppVersion"), 0);
    EXPECT_EQ(server.requestCount("unity-app-force-update"), 0);
    writeFile(appDir() / "StreamingAssets/b.txt", "b");
    UpdatePanel::Instance()->BtnOK_OnClick();
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    EXPECT_EQ(readFile(dataDir() / "b.txt"), "b");
    EXPECT_EQ(engine().settings().GetInt("AppVersion"), AppConst::AppVersion);
}

TEST_F(StartupChoicesTest, APackagedListNamingAPathOutsideTheDataFolderIsRefused) {
    writePackage(appDir(), 1, {{"a.txt", "a"}});
    writeFile(appDir() / "StreamingAssets/files.txt", "version|1|v\n../../escaped.txt|x|1");
    writeFile(appDir() / "escaped.txt", "x");
    // No server is needed, since the run must stop in the extraction before any request matters.
    boot("http://127.0.0.1:1/");
    ASSERT_TRUE(runUntil([&] { return tip() == UpdateTipType::ExtractFailed; }));
    EXPECT_TRUE(expectedError("../../escaped.txt"));
    EXPECT_FALSE(fs::exists(dir_.path() / "escaped.txt"));
}

TEST_F(StartupChoicesTest, AndroidExtractsThroughThePackageUrlAndReadsLineTwo) {
    startEngine({.platform = engine::RuntimePlatform::Android});
    // The package as a folder standing for the archive: APPDIR!/assets/...
    const FileSet packaged = {{"HotFix_Project.dll", "dll"}, {"sub/b.bin", std::string(3000, 'b')}};
    for (const auto& [path, content] : packaged) writeFile(appDir() / "assets" / path, content);
    writeFile(appDir() / "assets/files.txt", resourceListText(1, packaged));
    UpdateSite site;
    // The usable line stands second, between two lines that lack its fields, so reading another
    // line could not complete the start.
    writeFile(fs::path(site.root()) / "norhavn/hotfix/unity-app-force-update",
              "ios:1\na:20200711;b:s:x;c:20200711;d:1|t;e:1\nother:1");
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    boot(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return initialized(); }));
    EXPECT_EQ(readFile(dataDir() / "sub/b.bin"), packaged.at("sub/b.bin"));
    EXPECT_EQ(readFile(dataDir() / "files.txt"), resourceListText(1, packaged));
}

}  // namespace
