// The resource updater driven directly: list checks, signatures, the
// completion paths and the progress fields.
#include "startup/ResLoaderManager.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "engine/web/HttpPolicy.h"
#include "engine/web/HttpTransferPool.h"
#include "engine/web/PartialDownload.h"
#include "util/AppConst.h"
#include "startup/UpdateFailure.h"
#include "startup/UpdatePanel.h"
#include "tests/startup/PipelineFixture.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/NginxServer.h"

using namespace GameWork;
using namespace testsupport;

namespace {

// Fixture for the updater singleton. The panel is created after the base set-up, and a test that
// calls startEngine again creates it again, because the failure tip is read from
// UpdatePanel::Instance().
class ResLoaderManagerTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        engine::GameObject::Create("UpdatePanel")->AddComponent<UpdatePanel>();
    }
    // Looked up on each call instead of being kept, so a test that calls startEngine midway works
    // with whatever instance is current.
    ResLoaderManager& loader() { return *ResLoaderManager::Instance(); }
    // Runs one update of `list` (a game list unless main) against base.
    void update(const std::string& base, const std::string& list = "files.txt", bool main = false) {
        // StartUpdateRes takes no address, so the shared AppConst value has to name the test's
        // server before the call. It stays set until the next update replaces it.
        AppConst::UpdateServerAddress = base;
        loader().StartUpdateRes(list, main);
    }
    // Says only that no update is running: it holds after success, after failure and before the
    // first update alike. Tests therefore wait on it and then check the outcome separately.
    bool finished() { return !loader().isLoading; }
};

TEST_F(ResLoaderManagerTest, UnsafeOrMalformedListsFailEveryAttemptAndTouchNothing) {
    // Local state that an innocent-looking list path can run into: `link` is a folder link leading
    // out of the data folder, `blocked.txt` is a folder where a list wants a file, and `out.dat`
    // is a file link leading out. It has to survive every case, so the loop never clears the data
    // folder.
    std::filesystem::create_directories(dataDir());
    std::filesystem::create_directories(dir_.path() / "outside");
    std::filesystem::create_directory_symlink(dir_.path() / "outside", dataDir() / "link");
    std::filesystem::create_directories(dataDir() / "blocked.txt");
    writeFile(dir_.path() / "outside/secret.dat", "outside");
    std::filesystem::create_symlink(dir_.path() / "outside/secret.dat", dataDir() / "out.dat");
    // The true hash of the content served as evil.txt below. An entry that got past the list
    // checks would download and verify, so a refusal can only come from the list checks.
    const std::string md5 = Util::md5("evil");
    // Long enough to show that quoting cuts: the log must contain the first 150 bytes of this
    // path, yet no error line may reach 1000 bytes.
    const std::string longPath(50000, 'p');
    const std::vector<std::pair<std::string, std::string>> cases = {
        // list body after the header -> the text the error log names
        {"../evil.txt|" + md5 + "|1", "../evil.txt"},
        {"sub/../../evil.txt|" + md5 + "|1", "sub/../../evil.txt"},
        {"/tmp/evil.txt|" + md5 + "|1", "/tmp/evil.txt"},
        {"sub\\evil.txt|" + md5 + "|1", "sub\\evil.txt"},
        {"C:/evil.txt|" + md5 + "|1", "C:/evil.txt"},
        {"link/evil.txt|" + md5 + "|1", "link/evil.txt"},
        {"evil.txt|" + md5, "evil.txt|" + md5},
        {"evil.txt|" + md5 + "|lots", "evil.txt|" + md5 + "|lots"},
        {"evil.txt|" + md5 + "|1\nevil.txt|" + md5 + "|1", "twice: evil.txt"},
        {"evil.txt|" + md5 + "|1\nevil.txt/inner|" + md5 + "|1", "evil.txt/inner"},
        {"blocked.txt|" + md5 + "|1", "a folder of that name exists"},      // local state a download cannot replace
        {"out.dat|" + md5 + "|1", "path leaves the data folder: out.dat"},  // an existing link at the end
        {"evil.txt|NOTAHASH|1", "evil.txt|NOTAHASH|1"},
        {"evil.txt|" + md5 + "0|1", "not 32 hex digits"},
        {"sub//evil.txt|" + md5 + "|1", "sub//evil.txt"},
        {"sub/evil.txt|" + md5 + "|1\nsub//evil.txt|" + md5 + "|2", "empty path segment"},
        {"evil.txt|" + md5 + "|1e300", "evil.txt|" + md5 + "|1e300"},
        {"evil.txt|" + md5 + "|nan", "|nan"},
        // The updater's own files: a list would download into itself.
        {"files.txt|" + md5 + "|1", "files.txt|" + md5},
        {"files.txt.sig|" + md5 + "|1", "files.txt.sig|"},
        {"unity-app-force-update|" + md5 + "|1", "unity-app-force-update|"},
        {longPath + "|" + md5 + "|1", longPath.substr(0, 150)},
    };
    for (const auto& [body, named] : cases) {
        SCOPED_TRACE(body);
        UpdateSite site;
        // The header is well formed, so each refusal is down to the body alone.
        site.writeList("version|2|t\n" + body);
        writeFile(site.resDir() / "evil.txt", "evil");
        DevServerProcess server;
        ASSERT_TRUE(server.start(site.root()));
        checkErrorLines();
        update(server.baseUrl(), "files.txt", true);
        ASSERT_TRUE(runUntil([&] { return finished(); }));
        // One error per attempt and three attempts. The request count further down has to agree,
        // which shows that the list is fetched anew each time and not merely parsed again.
        EXPECT_EQ(log_.count(engine::LogLevel::Error, named), 3u);
        expectError(named);
        // Outside input is quoted cut short.
        for (const std::string& line : log_.lines(engine::LogLevel::Error)) EXPECT_LT(line.size(), 1000u);
        EXPECT_NE(UpdateFailure::Reason().find(named.substr(0, 100)), std::string::npos) << UpdateFailure::Reason();
        // The folder in the way is a problem of the local disk and not of the list, so it alone is
        // reported as CannotStore. The link at out.dat is local too, but following it would leave
        // the data folder, so it counts as a refused list.
        const bool onDisk = named == "a folder of that name exists";
        EXPECT_EQ(UpdateFailure::Kind(), onDisk ? UpdateFailureKind::CannotStore : UpdateFailureKind::ListRefused);
        EXPECT_EQ(server.requestCount("/files.txt"), 3);
        // Lists are checked as a whole before the first download. In the cases with two entries
        // the first one is acceptable by itself, and still nothing is requested.
        EXPECT_EQ(server.requestCount("evil"), 0);
        EXPECT_EQ(UpdatePanel::Instance()->currentTip(), UpdateTipType::DownLoadFailed);
        // The stored list is what the next update compares versions with. Keeping a refused one
        // would make its version look installed.
        EXPECT_FALSE(std::filesystem::exists(dataDir() / "files.txt"));
    }
    // The outside folder still holds its one file with its old content, so neither the folder link
    // nor the file link was written through.
    EXPECT_EQ(readTree(dir_.path() / "outside"), (FileSet{{"secret.dat", "outside"}}));
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data/evil.txt"));
    // A header whose version is not a number fails the same way.
    UpdateSite site;
    site.writeList("version|two|t\na.txt|" + md5 + "|1");
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    checkErrorLines();
    update(server.baseUrl(), "files.txt", true);
    ASSERT_TRUE(runUntil([&] { return finished(); }));
    EXPECT_EQ(log_.count(engine::LogLevel::Error, "version|two|t"), 3u);
    expectError("version|two|t");
}

TEST_F(ResLoaderManagerTest, SignedListsAreTrustedOnlyWithAMatchingSignature) {
    const std::string pack = packTool();
    // keygen writes the private key to `key` and the public one to `key.pub`. Once the public key
    // is set, a list needs a matching signature; the tests that leave it alone serve lists without
    // any.
    ASSERT_EQ(std::system((pack + " keygen " + (dir_.path() / "key").string() + " >/dev/null").c_str()), 0);
    AppConst::ResourcePublicKey = readFile(dir_.path() / "key.pub");
    struct Case {
        const char* name;
        // Runs after the site is published and before the server starts, since a signature can
        // only be made over the finished list. It takes the site as an argument because each case
        // builds its own.
        std::function<void(UpdateSite&)> sign;
        bool trusted;
    };
    const std::string signList = pack + " sign ";
    const std::vector<Case> cases = {
        {"signed",
         [&](UpdateSite& s) {
             std::system(
                 (signList + (s.resDir() / "files.txt").string() + " " + (dir_.path() / "key").string()).c_str());
         },
         true},
        {"no signature", [](UpdateSite&) {}, false},
        {"signature of another list",
         [&](UpdateSite& s) {
             // A genuine signature by the right key, but over different bytes. It shows that the
             // signature is checked against this very list and not just against the key.
             writeFile(dir_.path() / "other.txt", "version|3|x");
             std::system(
                 (signList + (dir_.path() / "other.txt").string() + " " + (dir_.path() / "key").string()).c_str());
             writeFile(s.resDir() / "files.txt.sig", readFile(dir_.path() / "other.txt.sig"));
         },
         false},
        {"garbage", [](UpdateSite& s) { writeFile(s.resDir() / "files.txt.sig", "not a signature"); }, false},
        {"empty", [](UpdateSite& s) { writeFile(s.resDir() / "files.txt.sig", ""); }, false},
        {"list one byte over after signing",
         [&](UpdateSite& s) {
             std::system(
                 (signList + (s.resDir() / "files.txt").string() + " " + (dir_.path() / "key").string()).c_str());
             // Signing comes first and the extra line feed second; the other way round the
             // signature would match. A trailing line feed is harmless to the list parser, so only
             // the signature check can refuse this list.
             writeFile(s.resDir() / "files.txt", readFile(s.resDir() / "files.txt") + "\n");
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The trusted case installs version 2. Left in place, it would make the later cases find
        // an equal version and an existing files.txt, and their checks would say nothing about
        // signatures.
        std::filesystem::remove_all(dataDir());
        UpdateSite site;
        const std::string list = site.publish(2, {{"HotFix_Project.dll", "code"}});
        c.sign(site);
        DevServerProcess server;
        ASSERT_TRUE(server.start(site.root()));
        update(server.baseUrl());
        ASSERT_TRUE(runUntil([&] { return finished(); }));
        // The resource is requested only once its list is trusted. A refused signature has to stop
        // the update before any code file is fetched.
        EXPECT_EQ(server.requestCount("HotFix_Project.dll"), c.trusted ? 1 : 0);
        EXPECT_EQ(std::filesystem::exists(dataDir() / "files.txt"), c.trusted);
        if (!c.trusted) {
            EXPECT_TRUE(expectedError("签名校验失败: files.txt")) << c.name;
            EXPECT_EQ(UpdateFailure::Kind(), UpdateFailureKind::Untrusted);
            // Each of the three attempts asks for the signature again. The count is the same when
            // the server has none, and that case is reported as Untrusted too, not as a failed
            // download.
            EXPECT_EQ(server.requestCount("files.txt.sig"), 3);
        }
    }
}

TEST_F(ResLoaderManagerTest, ProgressCountsTheTrailingPieceAndSizesAddUpOverUpdates) {
    UpdateSite site;
    // Sizes are in KB: 1024 and 2048 bytes give 1 and 2, and the two single bytes add about 0.001
    // each, which makes the 3.002 expected below.
    const FileSet files = {{"a", std::string(1024, 'a')}, {"b", std::string(2048, 'b')}, {"c", "c"}, {"d", "d"}};
    site.publish(2, files);
    site.writeList(resourceListText(2, files) + "\n");  // 1 header, 4 entries, a trailing line feed
    NginxServer nginx;
    ASSERT_TRUE(nginx.start(site.root())) << nginx.error();
    EXPECT_EQ(loader().loadProcess, 100);
    EXPECT_EQ(loader().downLoadSize, 0);
    update(nginx.baseUrl(), "files.txt");
    ASSERT_TRUE(runUntil([&] { return finished(); }));
    // The list splits into six pieces: the header, four entries and the empty piece after the last
    // line feed. Four finished files give 400 / 6 = 66 in integer arithmetic, so progress stays
    // below 100 although the update is complete.
    EXPECT_EQ(loader().loadProcess, 4 * 100 / 6);
    // Five is the six pieces without the header; the empty trailing piece is still counted.
    EXPECT_EQ(loader().fileCount, 5);
    // Kept because downLoadSize is not reset when another update starts; the second check is made
    // relative to this value.
    const float first = loader().downLoadSize;
    EXPECT_NEAR(first, 3.002f, 0.01f);
    // The elapsed time stays at error level, tagged so a filter can tell it from a fault.
    const auto entries = log_.entries();
    const auto timing = std::find_if(entries.begin(), entries.end(),
                                     [](const engine::LogEntry& e) { return e.text.starts_with("下载用时间:"); });
    ASSERT_NE(timing, entries.end());
    EXPECT_EQ(timing->level, engine::LogLevel::Error);
    EXPECT_EQ(timing->tag, "timing");
    EXPECT_EQ(timing->subsystem, "startup");
    // A second list in the same run adds to the total.
    site.publish(1, {{"e", std::string(4096, 'e')}}, "toupdate");
    site.writeList(resourceListText(1, {{"e", std::string(4096, 'e')}}), "toupdate");
    // Serves the new list under a second name. It has version 1 while the installed files.txt has
    // version 2, and its file is downloaded all the same.
    std::filesystem::copy_file(site.resDir() / "files.txt", site.resDir() / "game.txt");
    update(nginx.baseUrl(), "game.txt");
    ASSERT_TRUE(runUntil([&] { return finished(); }));
    EXPECT_NEAR(loader().downLoadSize, first + 4.0f, 0.01f);
    // Successful game lists are registered after the empty piece of the absent value.
    EXPECT_EQ(engine().settings().GetString("LoadGame"), ";files.txt;game.txt;");
    // The stored string ends in ';', but names added during the run leave no empty name at the
    // end. A list read back from settings does get them, as \"g.txt;;\" shows in a later test.
    EXPECT_EQ(loader().GameFileList(), (std::vector<std::string>{"", "files.txt", "game.txt"}));
}

TEST_F(ResLoaderManagerTest, AnEqualVersionReplacesTheListWithoutDownloading) {
    // Same version as the served list but different text, so the test can tell a replaced list
    // from one left alone.
    writeFile(dataDir() / "files.txt", "version|2|old text");
    UpdateSite site;
    const std::string list = site.publish(2, {{"a.txt", "a"}});
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    update(server.baseUrl());
    ASSERT_TRUE(runUntil([&] { return finished(); }));
    // a.txt is not in the data folder, yet it is not fetched: equal versions settle the matter
    // without a look at the files themselves.
    EXPECT_EQ(server.requestCount("a.txt"), 0);
    EXPECT_EQ(readFile(dataDir() / "files.txt"), list);
    // Progress is 100 before the first update and drops to 0 when one starts. With no file to
    // download, nothing raises it again.
    EXPECT_EQ(loader().loadProcess, 0);
}

TEST_F(ResLoaderManagerTest, ASecondRequestWhileOneRunsEndsTheRunningOne) {
    UpdateSite site;
    site.publish(2, {{"a.txt", "a"}});
    DevServerProcess server;
    // The delay keeps the first list's answer on its way while the second request is made. Without
    // it the first update could finish early and there would be nothing to interrupt.
    ASSERT_TRUE(server.start(site.root(), {"--delay-ms", "300"}));
    update(server.baseUrl());
    ASSERT_TRUE(loader().isLoading);
    loader().StartUpdateRes("other.txt", false);
    EXPECT_TRUE(expectedError("loadFileName 正在下载，不能同时下载多个资源"));
    // The second request ends the running update within the call itself and does not start one of
    // its own.
    EXPECT_FALSE(loader().isLoading);
    // Gives the interrupted update frames in which it could carry on. It must neither store its
    // list nor register it afterwards.
    frames(20);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "files.txt"));
    EXPECT_EQ(engine().settings().GetString("LoadGame"), "");
}

TEST_F(ResLoaderManagerTest, WithUpdateModeOffARequestCompletesAsItselfWithoutNetwork) {
    AppConst::UpdateMode = false;
    // An address that is not meant to answer. Any attempt to use the network would show up as a
    // LoadUpdate message, which the last check rules out.
    AppConst::UpdateServerAddress = "http://127.0.0.1:1/";
    allowError("解包失败: cannot copy");  // the start-up pipeline finds nothing packaged
    loader().StartUpdateRes("game.txt", false);
    EXPECT_FALSE(loader().isLoading);
    EXPECT_EQ(engine().settings().GetString("LoadGame"), "");  // nothing fetched, nothing registered
    // The main list takes the other completion path: it ends in the start-up hand-over that logs
    // the initialize message, whereas the game list above just finishes.
    loader().StartUpdateRes("files.txt", true);
    EXPECT_TRUE(log_.contains("Initialize OK!!!"));
    EXPECT_FALSE(log_.contains("LoadUpdate"));
}

TEST_F(ResLoaderManagerTest, GameListsAreReadBackAndSkippedWhenTooShort) {
    engine().settings().SetString("LoadGame", "g.txt;;");
    startEngine({});
    engine::GameObject::Create("UpdatePanel")->AddComponent<UpdatePanel>();
    // The manager reads this setting during the first frame after startEngine, so the value has to
    // be in place before frames(1) and the names can be checked only after it.
    engine().settings().SetString("LoadGame", "g.txt;;");
    ResLoaderManager* fresh = ResLoaderManager::Instance();
    frames(1);
    // Splitting at both semicolons gives one name and two empty ones. The empty names stay in the
    // list, and the update below has to succeed in spite of them.
    EXPECT_EQ(fresh->GameFileList(), (std::vector<std::string>{"g.txt", "", ""}));
    UpdateSite site;
    const FileSet main = {{"a.txt", "a"}};
    const FileSet game = {{"levels/l1.bin", "level one"}};
    const std::string mainList = site.publish(2, main);
    // Called for the game's resource files, but it writes files.txt as well. That is why the main
    // list's text was kept and is written back two lines further down; otherwise the update would
    // never see a.txt.
    site.publish(2, game);
    writeFile(site.resDir() / "g.txt", resourceListText(1, game));
    site.writeList(mainList);
    NginxServer nginx;
    ASSERT_TRUE(nginx.start(site.root())) << nginx.error();
    AppConst::UpdateServerAddress = nginx.baseUrl();
    engine().settings().SetInt("AppVersion", AppConst::AppVersion);  // the main update's hand-over needs no extraction
    fresh->StartUpdateRes("files.txt", true);
    // The hand-over creates GameManager, whose version check may outlive the server.
    allowError("unity-app-force-update-->");
    ASSERT_TRUE(runUntil([&] { return !fresh->isLoading; }));
    EXPECT_TRUE(log_.contains("Initialize OK!!!"));
    // Only the main list was requested. The level file and g.txt arrive because a main update also
    // fetches the registered game lists and their entries.
    EXPECT_EQ(readFile(dataDir() / "levels/l1.bin"), "level one");
    EXPECT_EQ(readFile(dataDir() / "g.txt"), resourceListText(1, game));
}

TEST_F(ResLoaderManagerTest, UpperCaseMd5sMatchTheirFilesOnce) {
    UpdateSite site;
    const FileSet files = {{"a.txt", "content a"}};
    site.publish(2, files);
    std::string md5 = Util::md5("content a");
    // The cast matters because std::toupper is undefined for negative values, which a plain char
    // may hold.
    for (char& c : md5) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    site.writeList("version|2|t\na.txt|" + md5 + "|0.01");
    DevServerProcess server;
    ASSERT_TRUE(server.start(site.root()));
    update(server.baseUrl());
    // If the hashes were compared with regard to case, the file would look damaged and be fetched
    // again and again. The short limit and the request count of one catch that.
    ASSERT_TRUE(runUntil([&] { return finished(); }, 10));
    EXPECT_EQ(server.requestCount("/a.txt"), 1);
    EXPECT_EQ(readFile(dataDir() / "a.txt"), "content a");
    EXPECT_FALSE(log_.contains(engine::LogLevel::Error, "文件效验失败"));
}

// A stalled list or signature fails its attempt after the stall time; the next attempt succeeds.
TEST_F(ResLoaderManagerTest, AStalledListOrSignatureFailsTheAttemptInsteadOfHanging) {
    allowError("Operation too slow");
    allowError("LoadUpdate failed");
    allowError("签名校验失败");
    // The policy is shared by the whole process, so the old one is saved here and put back at the
    // end. Otherwise later tests would run with the one-second stall limit.
    const engine::HttpPolicy saved = engine::HttpPolicy::current();
    engine::HttpPolicy quick = saved;
    quick.lowSpeedSeconds = 1;
    engine::HttpPolicy::set(quick);
    const std::string pack = packTool();
    ASSERT_EQ(std::system((pack + " keygen " + (dir_.path() / "key").string() + " >/dev/null").c_str()), 0);
    const struct {
        const char* fault;
        const char* only;
        bool signedList;
        const char* logged;
    } cases[] = {
        {"stall", "files.txt", false, "LoadUpdate failed"},          // before any byte
        {"stall-headers", "files.txt", false, "LoadUpdate failed"},  // after the headers
        {"stall-body", "files.txt", false, "LoadUpdate failed"},     // half-way through the body
        {"stall", ".sig", true, "files.txt.sig could not be fetched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + c.only);
        std::filesystem::remove_all(dataDir());
        // Set in every case because the key is shared state: only the last case serves a
        // signature, and a key left over would make the unsigned lists fail.
        AppConst::ResourcePublicKey = c.signedList ? readFile(dir_.path() / "key.pub") : "";
        UpdateSite site;
        site.publish(2, {{"a.txt", "a"}});
        if (c.signedList)
            ASSERT_EQ(std::system((pack + " sign " + (site.resDir() / "files.txt").string() + " " +
                                   (dir_.path() / "key").string())
                                      .c_str()),
                      0);
        DevServerProcess server;
        // Only the first matching request is disturbed, so the second attempt gets a proper answer
        // and the update can complete.
        ASSERT_TRUE(server.start(site.root(), {"--fault-first", "1", "--fault", c.fault, "--only", c.only}));
        log_.clear();
        const auto started = std::chrono::steady_clock::now();
        update(server.baseUrl());
        ASSERT_TRUE(runUntil([&] { return finished(); }, 15));
        // One stall of about a second plus a normal second attempt fits easily. A transfer that
        // waited much longer before giving up would not.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
        EXPECT_TRUE(log_.contains(engine::LogLevel::Error, c.logged));
        EXPECT_EQ(readFile(dataDir() / "a.txt"), "a");
        // The stalled attempt and the one that got through.
        EXPECT_EQ(loader().loadResCount, 2);
    }
    engine::HttpPolicy::set(saved);
}

TEST_F(ResLoaderManagerTest, AListOverItsSizeLimitFailsNamingTheLimit) {
    expectError("the response is larger than the limit of 100 bytes (max_list_bytes)");
    const struct {
        const char* name;
        // The first limit is 1048576 bytes, which only the endless body exceeds. The second is 100
        // bytes: the five MD5s and their separators alone take 5 * 34 = 170, so an ordinary list
        // is already too large.
        uint64_t limit;
        std::vector<std::string> faults;
    } cases[] = {
        {"a body that never ends", 1 << 20, {"--fault-first", "100", "--fault", "endless", "--only", "files.txt"}},
        {"a list over a small limit", 100, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the update starts, since the limit is shared state and not an argument of
        // StartUpdateRes.
        AppConst::MaxListBytes = c.limit;
        UpdateSite site;
        site.publish(2, numberedFiles(5, 10));
        DevServerProcess server;
        ASSERT_TRUE(server.start(site.root(), c.faults));
        log_.clear();
        update(server.baseUrl(), "files.txt", true);
        ASSERT_TRUE(runUntil([&] { return finished(); }, 15));
        const std::string named = "larger than the limit of " + std::to_string(c.limit) + " bytes";
        // Being too large does not end the update at once: it uses up the same three attempts as
        // other list failures, each naming the limit.
        EXPECT_EQ(log_.count(engine::LogLevel::Error, named), 3u);
        EXPECT_TRUE(log_.contains(engine::LogLevel::Error, "max_list_bytes"));
        EXPECT_NE(UpdateFailure::Reason().find(named), std::string::npos);
        EXPECT_EQ(UpdateFailure::Kind(), UpdateFailureKind::ListTooLarge);
        EXPECT_EQ(UpdatePanel::Instance()->currentTip(), UpdateTipType::DownLoadFailed);
        EXPECT_EQ(server.requestCount(".bin"), 0);
    }
}

TEST_F(ResLoaderManagerTest, AFileThatKeepsFailingIsAskedForAgainAtAGrowingPace) {
    expectError("The remote server returned an error: (404)");
    expectError("文件下载失败，重新下载文件");
    UpdateSite site;
    site.publish(2, {{"a.bin", "a"}});
    DevServerProcess server;
    // Four refusals and then a good answer, hence the five requests expected below.
    ASSERT_TRUE(server.start(site.root(), {"--fault-first", "4", "--fault", "404", "--only", "a.bin"}));
    update(server.baseUrl());
    // Frames while every request so far was answered and its failure handled:
    // the waits before asking again (and each new request's way out). Frames
    // while an answer travels depend on the machine's load, not on the pace.
    int waitingFrames = 0;
    ASSERT_TRUE(runUntil([&] {
        const size_t handled = log_.count(engine::LogLevel::Error, "文件下载失败，重新下载文件");
        // Equal counts mean that no request is open. After the second failure both are 2, and
        // frames are counted until the third request reaches the server and makes it 3. The test
        // for zero leaves out the time before the first failure.
        if (handled > 0 && static_cast<size_t>(server.requestCount("/a.bin")) == handled) ++waitingFrames;
        return finished();
    }));
    EXPECT_EQ(server.requestCount("/a.bin"), 5);
    // At once, then 1 s, 2 s and 4 s: 70 frames of 0.1 s (at twice those waits: 140 and more).
    EXPECT_GE(waitingFrames, 68);
    // Leaves room for the new requests to reach the server on a busy machine, yet stays under the
    // 140 frames that doubled waits would need.
    EXPECT_LE(waitingFrames, 125);
    EXPECT_EQ(readFile(dataDir() / "a.bin"), "a");
}

TEST_F(ResLoaderManagerTest, TheDownLoadFailedTipComesOncePerElevenFailures) {
    // Failures are added up over all files: 10 stay below the first tip, 11 reach it, 7 * 3 = 21
    // still give one, and 11 * 2 = 22 give two.
    const struct { int files, failuresEach, tips; } cases[] = {{10, 1, 0}, {11, 1, 1}, {7, 3, 1}, {11, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.files) + " files failing " + std::to_string(c.failuresEach) + " times");
        startEngine({});
        engine::GameObject::Create("UpdatePanel")->AddComponent<UpdatePanel>();
        std::filesystem::remove_all(dataDir());
        UpdateSite site;
        site.publish(2, numberedFiles(c.files, 10));
        DevServerProcess server;
        // The server counts the failures for each file separately, so every file fails
        // failuresEach times. The exact number of log lines below depends on that.
        ASSERT_TRUE(server.start(
            site.root(), {"--fault-first", std::to_string(c.failuresEach), "--fault", "500", "--only", ".bin"}));
        update(server.baseUrl());
        ASSERT_TRUE(runUntil([&] { return finished(); }));
        EXPECT_EQ(loader().FailureTips(), c.tips);
        EXPECT_EQ(log_.count(engine::LogLevel::Error, "文件下载失败，重新下载文件："),
                  static_cast<size_t>(c.files * c.failuresEach));
        log_.clear();
    }
}

TEST_F(ResLoaderManagerTest, AGameListThatFailsEndsTheMainUpdateAfterThreeAttempts) {
    expectError("resource list names a file of the updater itself");
    const struct {
        const char* name;
        bool serverFault;
        const char* logged;
    } cases[] = {
        {"cannot be fetched", true, "LoadUpdate failed"},
        {"names itself", false, "a file of the updater itself"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startEngine({});
        engine::GameObject::Create("UpdatePanel")->AddComponent<UpdatePanel>();
        std::filesystem::remove_all(dataDir());
        // Has to follow startEngine and precede the frame, because the names are read from
        // settings during that frame.
        engine().settings().SetString("LoadGame", "g.txt;");
        frames(1);  // the game list is read back
        UpdateSite site;
        site.publish(2, {{"a.txt", "a"}});
        // The main list is fine in both cases; this one names its own file, so only the second
        // case depends on its content.
        writeFile(site.resDir() / "g.txt", "version|1|g\ng.txt|" + Util::md5("x") + "|1");
        DevServerProcess server;
        ASSERT_TRUE(server.start(
            site.root(), c.serverFault
                             ? std::vector<std::string>{"--fault-first", "100", "--fault", "500", "--only", "g.txt"}
                             : std::vector<std::string>{}));
        log_.clear();
        update(server.baseUrl(), "files.txt", true);
        ASSERT_TRUE(runUntil([&] { return finished(); }));
        EXPECT_EQ(server.requestCount("/g.txt"), 3);
        EXPECT_EQ(log_.count(engine::LogLevel::Error, c.logged), 3u);
        EXPECT_EQ(UpdatePanel::Instance()->currentTip(), UpdateTipType::DownLoadFailed);
        // A broken game list holds back the main list and its files too, because every list has to
        // pass before anything is downloaded or stored.
        EXPECT_FALSE(std::filesystem::exists(dataDir() / "files.txt"));
        EXPECT_FALSE(std::filesystem::exists(dataDir() / "a.txt"));
    }
}

// Whatever kind of file a refused answer carries, the installed data folder stays as it was.
TEST_F(ResLoaderManagerTest, ARefusedAnswerLeavesTheDataFolderAsItWas) {
    allowError("签名校验失败");
    allowError("文件效验失败，重新下载文件：");
    const std::string pack = packTool();
    ASSERT_EQ(std::system((pack + " keygen " + (dir_.path() / "key").string() + " >/dev/null").c_str()), 0);
    auto sign = [&](const std::filesystem::path& file) {
        ASSERT_EQ(std::system((pack + " sign " + file.string() + " " + (dir_.path() / "key").string()).c_str()), 0);
    };
    const struct {
        const char* name;
        const char* refused;  // what the served tree gets wrong
        const char* logged;
    } cases[] = {{"list signature", "files.txt.sig", "签名校验失败: files.txt"},
                 {"game list signature", "g.txt.sig", "签名校验失败: g.txt"},
                 {"resource MD5", "a.bin", "文件效验失败，重新下载文件："}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startEngine({});
        engine::GameObject::Create("UpdatePanel")->AddComponent<UpdatePanel>();
        AppConst::ResourcePublicKey = readFile(dir_.path() / "key.pub");
        std::filesystem::remove_all(dataDir());
        writeFile(dataDir() / "files.txt", resourceListText(1, {{"a.bin", "old"}}));
        writeFile(dataDir() / "g.txt", "version|1|g");
        writeFile(dataDir() / "a.bin", "old");
        // Taken after the old version is in place and before the update starts; it is the state
        // each case must end in.
        const FileSet before = readTree(dataDir());
        engine().settings().SetString("LoadGame", "g.txt;");
        frames(1);  // the game list is read back

        UpdateSite site;
        site.publish(2, {{"a.bin", "new"}});
        writeFile(site.resDir() / "g.txt", "version|2|g");
        // Both lists are signed while the tree is still correct. The damage is done afterwards, so
        // each case is wrong in exactly one place and the failure can be put down to it.
        sign(site.resDir() / "files.txt");
        sign(site.resDir() / "g.txt");
        const std::string refused = c.refused;
        if (refused.ends_with(".sig")) writeFile(site.resDir() / refused, std::string(128, '0'));
        else writeFile(site.resDir() / refused, "served wrong");
        DevServerProcess server;
        ASSERT_TRUE(server.start(site.root()));
        log_.clear();
        update(server.baseUrl(), "files.txt", true);
        // A refused signature ends the update after its attempts, but a resource with the wrong
        // content is asked for again and again. For that case the second MD5 failure is enough to
        // look at the folder.
        ASSERT_TRUE(runUntil(
            [&] { return finished() || log_.count(engine::LogLevel::Error, "文件效验失败，重新下载文件：") >= 2; }));
        FileSet after;
        // Unfinished downloads may lie beside the installed files, so they are left out.
        // Everything else has to match, including the old files.txt, which must not be replaced
        // while a resource is still failing.
        for (const auto& [path, content] : readTree(dataDir()))
            if (!engine::PartialDownload::IsPartialName(path)) after[path] = content;
        EXPECT_EQ(after, before);
        EXPECT_TRUE(log_.contains(engine::LogLevel::Error, c.logged));
        // The MD5 case is still retrying at this point. Ending it and waiting for open transfers
        // keeps them from running on into the next case, after this server and its files are gone.
        loader().DownLoadEnd(false);
        engine::HttpTransferPool::shared().waitIdle();
    }
}

TEST(ResLoaderManagerStampTest, TimeStampHasNoMonthAndUsesTheTwelveHourClock) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mday = 22;
    t.tm_hour = 18;
    t.tm_min = 7;
    t.tm_sec = 9;
    t.tm_mon = 0;
    const std::string january = ResLoaderManager::TimeStamp(t);
    t.tm_mon = 5;
    EXPECT_EQ(ResLoaderManager::TimeStamp(t), january);
    // The digits are year 2026, then 07 from the minutes where a month would be expected, day 22,
    // hour 06 for 18, minute 07 and second 09. This is why changing tm_mon makes no difference.
    EXPECT_EQ(january, "20260722060709");
    t.tm_hour = 0;
    // Characters 8 and 9 hold the hour; midnight is written as 12 and not as 00.
    EXPECT_EQ(ResLoaderManager::TimeStamp(t).substr(8, 2), "12");
    // 3723.5 is 3600 + 120 + 3.5 seconds. A fraction is written with seven digits and left out
    // altogether when the seconds are whole, as the next check shows.
    EXPECT_EQ(ResLoaderManager::FormatElapsed(3723.5), "01:02:03.5000000");
    EXPECT_EQ(ResLoaderManager::FormatElapsed(2), "00:00:02");
}

}  // namespace
