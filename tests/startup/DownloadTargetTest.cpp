// The resource updater's download targets: partials kept and resumed across
// runs (or started over when they cannot be trusted), targets that are links,
// and servers that send more than the list says.
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/web/HttpTransferPool.h"
#include "engine/web/PartialDownload.h"
#include "engine/web/PartialIdentity.h"
#include "startup/ResLoaderManager.h"
#include "startup/UpdatePanel.h"
#include "tests/startup/PipelineFixture.h"
#include "tests/support/DevServerProcess.h"

using namespace GameWork;
using namespace testsupport;
using engine::PartialDownload;

namespace {

// Runs the updater against a local development server and looks at what is left in the data
// folder. newRun imitates a restart of the process: the files stay, the engine and the log start
// over.
class DownloadTargetTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        newRun();
    }
    // A new run of the process: a fresh engine over the same data folder.
    void newRun() {
        startEngine({});
        // Lets transfers begun under the previous engine end first, so that none is still writing
        // into the data folder while the next run reads it.
        engine::HttpTransferPool::shared().waitIdle();
        engine::GameObject::Create("UpdatePanel")->AddComponent<UpdatePanel>();
        // Counts of log messages therefore cover the current run alone.
        log_.clear();
    }
    // Looked up on each call and not stored, so nothing refers to the loader of an engine that
    // newRun has replaced.
    ResLoaderManager& loader() { return *ResLoaderManager::Instance(); }
    // The address is static state and has to be set before StartUpdateRes. The call only starts
    // the update; tests then pump the engine with runUntil.
    void update(const std::string& base) {
        AppConst::UpdateServerAddress = base;
        loader().StartUpdateRes("files.txt", false);
    }
    // A failed download is requested again and keeps isLoading true, so this turns true for an
    // update that went through and not for one stuck on errors.
    bool finished() { return !loader().isLoading; }
    std::string local(const std::string& path) const { return (dataDir() / path).string(); }
    // Looks at the entry itself without following links, so a link whose target is missing still
    // counts as existing.
    bool exists(const fs::path& p) const { return fs::exists(fs::symlink_status(p)); }
};

// Each case makes two runs over one data folder. The first is cut off and leaves a partial of
// f.bin, between() alters the partial or the server, and the second must end with the right file
// whichever way it got there. The expected answers show the way: 206 is a resume, 200 a full
// download, 416 a range starting at or past the end of the file, and no answer at all means the
// partial was enough.
TEST_F(DownloadTargetTest, APartialFromAnEarlierRunIsResumedOrStartedOver) {
    struct Case {
        const char* name;
        std::function<void(UpdateSite&, FileSet&)> between;  // what changes between the runs
        std::vector<std::string> serverOptions;              // of the second run's server
        // The second run's answers for f.bin; whether it asked for the partial's range; MD5 failures logged.
        std::vector<std::string> answers;
        bool askedRange;
        size_t md5Failures;
        std::vector<std::string> bothRunsOptions = {};  // of both runs' servers
    };
    // 307203 bytes. The different ending makes a file joined at the wrong offset differ from the
    // original.
    const std::string big = std::string(300 * 1024, 'x') + "end";
    auto partOf = [this](const std::string& p) { return PartialDownload::PartPath(local(p)); };
    const std::vector<Case> cases = {
        {"nothing changed", [](UpdateSite&, FileSet&) {}, {}, {"206 -"}, true, 0},
        // Another MD5 listed: the partial belongs to the old file.
        {"file changed on the server",
         [](UpdateSite& site, FileSet& served) {
             served["f.bin"] = std::string(250 * 1024, 'y');
             site.publish(3, served);
         },
         {},
         {"200 -"},
         false,
         0},
        {"server ignoring ranges", [](UpdateSite&, FileSet&) {}, {"--ignore-ranges"}, {"200 -"}, true, 0},
        {"partial corrupted on disk",
         [&](UpdateSite&, FileSet&) {
             std::string bytes = readFile(partOf("f.bin"));
             // Changes one byte and keeps the length, so the partial still looks fit to resume.
             // Only the MD5 of the joined file gives it away, hence a 206, one logged failure and
             // then a full 200.
             bytes[10] ^= 0x20;
             writeFile(partOf("f.bin"), bytes);
         },
         {},
         {"206 -", "200 -"},
         true,
         1},
        {"partial longer than the listed size",
         [&](UpdateSite&, FileSet& served) { writeFile(partOf("f.bin"), served["f.bin"] + std::string(20000, 'z')); },
         {},
         {"200 -"},
         false,
         0},
        {"partial already whole",
         [&](UpdateSite&, FileSet& served) { writeFile(partOf("f.bin"), served["f.bin"]); },
         {},
         {},
         false,
         0},
        // Whole-length but wrong: never installed unchecked; the server has nothing past its end.
        {"partial whole-length with a flipped byte",
         [&](UpdateSite&, FileSet& served) {
             std::string bytes = served["f.bin"];
             // The length is right, so the size alone cannot tell. The range then asked for starts
             // exactly at the end of the file, and the server answers 416.
             bytes[bytes.size() / 2] ^= 0x01;
             writeFile(partOf("f.bin"), bytes);
         },
         {},
         {"416 -", "200 -"},
         true,
         0},
        {"partial one byte over the whole file",
         [&](UpdateSite&, FileSet& served) { writeFile(partOf("f.bin"), served["f.bin"] + "z"); },
         {},
         {"416 -", "200 -"},
         true,
         0},
        {"partial empty", [&](UpdateSite&, FileSet&) { writeFile(partOf("f.bin"), ""); }, {}, {"200 -"}, false, 0},
        // A server without ETag or Last-Modified: resumed on the listed MD5 and size alone.
        {"no validators, nothing changed", [](UpdateSite&, FileSet&) {}, {}, {"206 -"}, true, 0, {"--no-validators"}},
        {"no validators, partial corrupted on disk",
         [&](UpdateSite&, FileSet&) {
             // The same damage without a validator from the server: the MD5 still catches it, and
             // the log also warns about the unvalidated resume.
             std::string bytes = readFile(partOf("f.bin"));
             bytes[10] ^= 0x20;
             writeFile(partOf("f.bin"), bytes);
         },
         {},
         {"206 -", "200 -"},
         true,
         1,
         {"--no-validators"}},
        {"no validators, file changed on the server",
         [](UpdateSite& site, FileSet& served) {
             // With no validator to compare, the newly listed MD5 is what shows that the partial
             // belongs to the old file; no range is asked for.
             served["f.bin"] = std::string(250 * 1024, 'y');
             site.publish(3, served);
         },
         {},
         {"200 -"},
         false,
         0,
         {"--no-validators"}},
        {"no validators, server ignoring ranges",
         [](UpdateSite&, FileSet&) {},
         {"--ignore-ranges"},
         {"200 -"},
         true,
         0,
         {"--no-validators"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case must not find files or partials of the one before.
        fs::remove_all(dataDir());
        UpdateSite site;
        FileSet served = {{"f.bin", big}, {"small.txt", "small"}};
        site.publish(2, served);
        {
            // The first run only ever gets half of what it asks for, and ends half-way.
            DevServerProcess cutting;
            // The fault count is far above the number of requests a run makes, so no retry gets
            // the whole file. The fault is limited to f.bin; small.txt is served normally.
            std::vector<std::string> options = {"--fault-first", "1000000", "--fault", "truncate", "--only", "f.bin"};
            options.insert(options.end(), c.bothRunsOptions.begin(), c.bothRunsOptions.end());
            ASSERT_TRUE(cutting.start(site.root(), options));
            update(cutting.baseUrl());
            // Waits for bytes on disk; stopping earlier would leave nothing to resume.
            ASSERT_TRUE(runUntil([&] { return PartialDownload::Length(local("f.bin")) > 0; }));
            // Called while the cutting server still exists, so the old engine's transfers end
            // before their server does.
            newRun();
        }
        ASSERT_FALSE(exists(dataDir() / "f.bin"));  // never written under its own name
        c.between(site, served);
        // Read after between(), which may have published another list.
        const std::string list = readFile(site.resDir() / "files.txt");
        // Also measured after between(), which may have rewritten the partial: the range request
        // must start at this very length.
        const int64_t held = PartialDownload::Length(local("f.bin"));

        DevServerProcess server;
        std::vector<std::string> options = c.serverOptions;
        options.insert(options.end(), c.bothRunsOptions.begin(), c.bothRunsOptions.end());
        ASSERT_TRUE(server.start(site.root(), options));
        update(server.baseUrl());
        ASSERT_TRUE(runUntil([&] { return finished(); }));
        EXPECT_EQ(readFile(dataDir() / "f.bin"), served["f.bin"]);
        EXPECT_EQ(readFile(dataDir() / "files.txt"), list);
        EXPECT_EQ(server.requests("/f.bin"), c.answers);
        // With no request expected there is no first range to look at.
        if (!c.answers.empty()) {
            // Only the first request matters here: after a partial is given up the file is fetched
            // from the start. Holding 1000 bytes would ask for "bytes=1000-".
            EXPECT_EQ(server.ranges("/f.bin")[0], c.askedRange ? "bytes=" + std::to_string(held) + "-" : "-");
        }
        EXPECT_EQ(log_.count(engine::LogLevel::Error, "文件效验失败，重新下载文件："), c.md5Failures);
        // In these cases the only option given to both runs is the one that removes validators, so
        // a warning is expected there and only when the MD5 failed.
        EXPECT_EQ(log_.count(engine::LogLevel::Warning, "resumed without a server validator"),
                  c.bothRunsOptions.empty() ? 0 : c.md5Failures);
        // Once the file is installed its companions must go: the partial, the stored validator and
        // the identity file. One left behind could be matched with a later download.
        EXPECT_FALSE(exists(partOf("f.bin")));
        EXPECT_FALSE(exists(PartialDownload::ValidatorPath(local("f.bin"))));
        EXPECT_FALSE(exists(local("f.bin") + engine::PartialIdentity::kSuffix));
        // Resumed or not, a file counts once with its listed size.
        float listedKb = c.answers.empty() ? 0.0f : static_cast<float>(served["f.bin"].size()) / 1024.0f;
        // The first run may already have installed small.txt, so its 5 bytes count only if this
        // server was asked for it.
        if (server.requestCount("/small.txt") > 0) listedKb += 5.0f / 1024.0f;
        EXPECT_NEAR(loader().downLoadSize, listedKb, 0.01f);
        newRun();
    }
}

TEST_F(DownloadTargetTest, ASuccessfulUpdateRemovesPartialsNoListNames) {
    // kept.part is on the list, so the clean-up has to go by the list and not by the suffix alone.
    const FileSet served = {{"a.bin", "a"}, {"kept.part", "a listed file that looks like a partial"}};
    UpdateSite site;
    site.publish(2, served);
    writeFile(dataDir() / "gone.bin.part", "left by a list that changed");
    writeFile(dataDir() / "gone.bin.part.validator", "\"tag\"");
    writeFile(dataDir() / "sub/deep.bin.part", "deep");
    writeFile(dataDir() / "a.bin.part", "a current file's partial");
    // The list is written through a new file too: a link under its name is replaced, not followed.
    fs::create_directories(dir_.path() / "outside");
    fs::create_symlink(dir_.path() / "outside/list.txt", dataDir() / "files.txt.part");
    // Already matches the list, so the partial next to it has no use and must go too.
    writeFile(dataDir() / "a.bin", "a");
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    update(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return finished(); }));
    FileSet expected = served;
    expected["files.txt"] = readFile(site.resDir() / "files.txt");
    // Compares the whole folder, so a leftover partial, validator or link fails here as well as a
    // missing file.
    EXPECT_EQ(readTree(dataDir()), expected);
    EXPECT_TRUE(log_.contains("removed 3 partial download file(s) no list names"));
    // Writing through the link would have created this file.
    EXPECT_FALSE(exists(dir_.path() / "outside/list.txt"));
    EXPECT_EQ(server.requestCount("a.bin"), 0);
}

TEST_F(DownloadTargetTest, ATargetThatCannotBeWrittenTakesTheFailurePathAndNothingOutsideIsWritten) {
    struct Case {
        const char* name;
        std::function<void()> prepare;  // local state
        const char* named;              // in the error log; "" when any refusal will do
    };
    const std::vector<Case> cases = {
        // The link's target is missing, so resolving the path does not reveal where it leads.
        {"dangling link", [&] { fs::create_symlink(dir_.path() / "outside/target.dat", dataDir() / "dang.dat"); }, ""},
        {"link to a file inside",
         [&] {
             writeFile(dataDir() / "other.dat", "other");
             fs::create_symlink(dataDir() / "other.dat", dataDir() / "dang.dat");
         },
         "symbolic link"},
        {"folder under the partial's name", [&] { writeFile(dataDir() / "dang.dat.part/inside", "x"); },
         "cannot replace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dataDir());
        // Emptied for each case, so anything found there afterwards was written by this update.
        fs::remove_all(dir_.path() / "outside");
        fs::create_directories(dataDir());
        fs::create_directories(dir_.path() / "outside");
        // Runs after both folders exist, as the links are created inside them.
        c.prepare();
        UpdateSite site;
        site.publish(2, {{"dang.dat", "served"}});
        DevServerProcess server;
        ASSERT_TRUE(server.start(site.root()));
        update(server.baseUrl());
        // Each request completes, as a failure: logged and requested again; the update does not succeed.
        ASSERT_TRUE(runUntil(
            [&] { return finished() || log_.count(engine::LogLevel::Error, "文件下载失败，重新下载文件：") >= 3; }));
        // An empty text means the case does not fix how the update ends, only that nothing gets
        // written outside.
        if (*c.named) {
            EXPECT_TRUE(log_.contains(engine::LogLevel::Error, c.named));
            EXPECT_TRUE(loader().isLoading);
        }
        EXPECT_TRUE(readTree(dir_.path() / "outside").empty());
        // The local list must not appear while a file it names is missing, or the next run would
        // take the update as done.
        EXPECT_FALSE(exists(dataDir() / "files.txt"));
        EXPECT_EQ(server.requestCount("dang.dat"), 0);
        // symlink_status does not follow the link: a link replaced by the served file would show
        // as a regular file here.
        EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(dataDir() / "dang.dat")));  // a link stays a link
        // In the second case, writing through the link would have put the served text into
        // other.dat.
        EXPECT_NE(readFile(dataDir() / "other.dat"), "served");
        // Ends the update that is still retrying before the next case clears its folders.
        newRun();
    }
}

TEST_F(DownloadTargetTest, AServerSendingFarMoreThanListedIsCutOff) {
    // 0.1 KB is 102.4 bytes, rounded up to 103; one percent of that adds 1 and the fixed allowance
    // 4096, together 4200.
    expectError("the response is larger than the limit of 4200 bytes");
    expectError("文件下载失败，重新下载文件");
    UpdateSite site;
    const std::string md5 = Util::md5("tiny");
    site.writeList("version|2|t\nhuge.bin|" + md5 + "|0.1");
    // 8 MiB against a listed 0.1 KB. The size stops the transfer, long before there would be a
    // whole file to check by MD5.
    writeFile(site.resDir() / "huge.bin", std::string(8 << 20, 'h'));
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    update(server.baseUrl());
    // Two failures show that the retry is cut off in the same way.
    ASSERT_TRUE(runUntil([&] { return log_.count(engine::LogLevel::Error, "文件下载失败，重新下载文件：") >= 2; }));
    EXPECT_TRUE(
        log_.contains(engine::LogLevel::Error,
                      "larger than the limit of " + std::to_string(ResLoaderManager::DownloadLimit(0.1f)) + " bytes"));
    EXPECT_FALSE(exists(dataDir() / "huge.bin"));
    // Length may be negative, so it is raised to 0 before the comparison. What reached the disk
    // must stay within the limit too, not just what was accepted.
    EXPECT_LE(std::max<int64_t>(0, PartialDownload::Length(local("huge.bin"))),
              static_cast<int64_t>(ResLoaderManager::DownloadLimit(0.1f)));
    EXPECT_TRUE(loader().isLoading);
}

// Listed sizes are rounded kilobytes, so the limit leaves room above them: one percent, rounded
// down, plus 4096 bytes.
TEST(DownloadLimitTest, AllowsForRoundedSizesOnly) {
    EXPECT_EQ(ResLoaderManager::ListedBytes(0.1f), 103u);
    EXPECT_EQ(ResLoaderManager::DownloadLimit(0.1f), 103u + 1 + 4096);
    // 10240 KB is 10485760 bytes, and one percent of it is 104857.6, cut to 104857.
    EXPECT_EQ(ResLoaderManager::DownloadLimit(10240.0f), 10485760u + 104857 + 4096);
    // Sizes that make no sense are clamped: below zero to 0, and infinity to 10^15, because
    // neither could be converted to an unsigned count as it stands.
    EXPECT_EQ(ResLoaderManager::ListedBytes(-1.0f), 0u);
    EXPECT_EQ(ResLoaderManager::ListedBytes(std::numeric_limits<float>::infinity()), 1000000000000000u);
}

}  // namespace
