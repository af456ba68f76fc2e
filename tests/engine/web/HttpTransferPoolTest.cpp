/*
 * Downloads files through the transfer pool from local servers, some of them told to fail in set
 * ways, and checks both what the handler reports and what is left on disk. A test queues transfers
 * with download, calls waitIdle, and only then reads the results, which are collected by target
 * path. The resume tests carry state from one transfer to the next: a cut-off one leaves a partial
 * file and its validator, which the following one continues, starts over or drops. Further tests
 * work on PartialDownload's files directly and on certificate checks.
 */
#include "engine/web/HttpTransferPool.h"

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "engine/web/PartialDownload.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TlsSite.h"

using engine::HttpDownloadOptions;
using engine::HttpTransferPool;
using engine::HttpTransferResult;
using engine::PartialDownload;
using testsupport::DevServerProcess;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// Collects the results by target path, in a list, so that a second report for one file shows up as
// a length above 1. The lock covers only the handler: the tests read byFile without it, which is
// sound after waitIdle. The handler keeps a pointer to this object, so the transfers must have
// ended before it goes out of scope.
struct Results {
    std::mutex mutex;
    std::map<std::string, std::vector<HttpTransferResult>> byFile;
    HttpTransferPool::Handler handler() {
        return [this](const HttpTransferResult& r) {
            std::lock_guard lock(mutex);
            byFile[r.file].push_back(r);
        };
    }
};

class HttpTransferPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // 300 * 1024 + 3 = 307203 bytes, an odd size whose half is 153601 when rounded down. The
        // different ending shows whether the tail arrived.
        writeFile(served_ / "a.bin", std::string(300 * 1024, 'a') + "end");
        for (int i = 0; i < 40; ++i) writeFile(served_ / ("many/" + std::to_string(i)), "file " + std::to_string(i));
    }
    std::string url(const DevServerProcess& s, const std::string& path) { return s.baseUrl() + path; }
    TempDir served_, out_;
};

TEST_F(HttpTransferPoolTest, StreamsIntoTheTargetFileAndReportsOnce) {
    DevServerProcess server;
    ASSERT_TRUE(server.start(served_.str()));
    HttpTransferPool pool(2);
    Results results;
    // The query after the name does not change which file is served, as the content of file 17
    // shows below.
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(pool.download(url(server, "many/" + std::to_string(i) + "?v=1"),
                                  (out_ / std::to_string(i)).string(), results.handler()));
    const auto big = (out_ / "a.bin").string();
    ASSERT_TRUE(pool.download(url(server, "a.bin"), big, results.handler()));
    pool.waitIdle();
    EXPECT_EQ(pool.inFlight(), 0u);
    // 40 small files and a.bin, each under a target of its own.
    ASSERT_EQ(results.byFile.size(), 41u);
    for (auto& [file, list] : results.byFile) {
        ASSERT_EQ(list.size(), 1u) << file;
        EXPECT_TRUE(list[0].ok) << file << ": " << list[0].error;
    }
    EXPECT_EQ(readFile(big), readFile(served_ / "a.bin"));
    EXPECT_EQ(readFile(out_ / "17"), "file 17");
}

TEST_F(HttpTransferPoolTest, ServerFaultsEndInAnError) {
    DevServerProcess server;
    // Two error answers and two broken bodies, one for each pass of the loop: f0 meets the 500, f1
    // the 404, f2 the cut-off body and f3 the dropped connection.
    ASSERT_TRUE(server.start(served_.str(), {"--fault-first", "4", "--fault", "500,404,truncate,drop"}));
    HttpTransferPool pool(2);
    Results results;
    // One after the other, so that each request meets the next fault mode.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(
            pool.download(url(server, "a.bin"), (out_ / ("f" + std::to_string(i))).string(), results.handler()));
        pool.waitIdle();
    }
    ASSERT_TRUE(pool.download(url(server, "missing.bin"), (out_ / "m").string(), results.handler()));
    pool.waitIdle();
    for (const char* f : {"f0", "f1", "f2", "f3", "m"}) {
        const auto& list = results.byFile[(out_ / f).string()];
        ASSERT_EQ(list.size(), 1u) << f;
        EXPECT_FALSE(list[0].ok) << f;
        EXPECT_FALSE(list[0].error.empty()) << f;
    }
    EXPECT_EQ(results.byFile[(out_ / "f0").string()][0].status, 500);
    EXPECT_EQ(results.byFile[(out_ / "m").string()][0].status, 404);
}

TEST_F(HttpTransferPoolTest, AnUnusableUrlIsRefusedAndAnUnwritableTargetCompletesAsAnError) {
    HttpTransferPool pool(1);
    Results results;
    std::string error;
    // A bad URL is refused by the call itself, with false and a reason, and the handler is not
    // run: the map stays empty.
    EXPECT_FALSE(pool.download("not a url", (out_ / "x").string(), results.handler(), &error));
    EXPECT_NE(error.find("URL"), std::string::npos);
    pool.waitIdle();
    EXPECT_TRUE(results.byFile.empty());

    DevServerProcess server;
    ASSERT_TRUE(server.start(served_.str()));
    std::filesystem::create_directories(out_ / "folder");
    // Three kinds of link: dangling names a file in a folder that does not exist, gone stands for
    // a missing folder in the middle of a path, and link leads to an existing file.
    std::filesystem::create_symlink(out_ / "outside/target.bin", out_ / "dangling");
    std::filesystem::create_symlink(out_ / "missing", out_ / "gone");
    writeFile(out_ / "real.bin", "real");
    std::filesystem::create_symlink(out_ / "real.bin", out_ / "link");
    // target -> what the error names
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"no/such/folder/x", "cannot open the folder"},
        {"dangling", "symbolic link"},
        {"gone/x", "cannot open the folder"},
        {"link", "symbolic link"},
        {"folder", "folder"},
    };
    for (const auto& [target, named] : cases) {
        // Unlike the bad URL, a bad target is accepted here, and its error arrives through the
        // handler.
        ASSERT_TRUE(pool.download(url(server, "a.bin"), (out_ / target).string(), results.handler(), &error)) << target;
    }
    pool.waitIdle();
    for (const auto& [target, named] : cases) {
        const auto& list = results.byFile[(out_ / target).string()];
        ASSERT_EQ(list.size(), 1u) << target;
        EXPECT_FALSE(list[0].ok) << target;
        EXPECT_NE(list[0].error.find(named), std::string::npos) << target << ": " << list[0].error;
    }
    // The target is checked before anything is sent, so the server saw no request for any of the
    // five.
    EXPECT_EQ(server.requestCount("a.bin"), 0);
    // No link was followed: the folder behind dangling was not created, the file behind link kept
    // its content, and link itself was not replaced.
    EXPECT_FALSE(std::filesystem::exists(out_ / "outside"));
    EXPECT_EQ(readFile(out_ / "real.bin"), "real");
    EXPECT_TRUE(std::filesystem::is_symlink(out_ / "link"));
}

TEST_F(HttpTransferPoolTest, ConnectionRefusedIsAnError) {
    HttpTransferPool pool(1);
    Results results;
    // Nothing is expected to listen on a free port, so the connection is turned down at once.
    const int port = testsupport::freeLoopbackPort();
    ASSERT_TRUE(
        pool.download("http://127.0.0.1:" + std::to_string(port) + "/x", (out_ / "x").string(), results.handler()));
    pool.waitIdle();
    ASSERT_EQ(results.byFile.size(), 1u);
    EXPECT_FALSE(results.byFile.begin()->second[0].ok);
}

// Downloads of a.bin into out/a.bin one after the other, against resuming servers.
class HttpTransferPoolResumeTest : public HttpTransferPoolTest {
protected:
    // Runs one transfer to its end and returns its only result. ASSERT macros need a function that
    // returns void, so this one uses EXPECT and gives back a default result if the list is empty.
    HttpTransferResult fetch(const DevServerProcess& server, HttpDownloadOptions options = {}) {
        Results results;
        EXPECT_TRUE(pool_.download(url(server, "a.bin?v=1"), target(), options, results.handler()));
        pool_.waitIdle();
        auto& list = results.byFile[target()];
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? HttpTransferResult{} : list[0];
    }
    std::string target() const { return (out_ / "a.bin").string(); }
    std::string part() const { return PartialDownload::PartPath(target()); }
    // Asks about the name itself and not about what a link leads to, so a dangling link counts as
    // present.
    bool exists(const std::string& p) const { return std::filesystem::exists(std::filesystem::symlink_status(p)); }
    // The first answer of every path is cut off half-way: a partial with its validator is left.
    void leavePartial() {
        // This server ends with the function, but the partial and its validator belong to the
        // target path, so a test can go on with another server. A failed ASSERT in here leaves
        // only this helper and not the calling test.
        DevServerProcess cutting;
        ASSERT_TRUE(cutting.start(served_.str(), {"--fault-first", "1", "--fault", "truncate"}));
        const auto r = fetch(cutting);
        ASSERT_FALSE(r.ok);
        ASSERT_EQ(PartialDownload::Length(target()), static_cast<int64_t>(size() / 2));
        ASSERT_TRUE(exists(PartialDownload::ValidatorPath(target())));
        ASSERT_FALSE(exists(target()));
    }
    // Read from disk at each call, since one of the tests replaces a.bin with a shorter file.
    uint64_t size() const { return std::filesystem::file_size(served_ / "a.bin"); }
    HttpTransferPool pool_{2};
};

TEST_F(HttpTransferPoolResumeTest, APartialIsResumedWithARangeGuardedByItsValidator) {
    DevServerProcess server;
    // The three fetches below meet these in turn: a cut-off body, a 404, then a normal answer.
    ASSERT_TRUE(server.start(served_.str(), {"--fault-first", "2", "--fault", "truncate,404"}));
    EXPECT_FALSE(fetch(server).ok);
    const uint64_t half = size() / 2;
    const auto refused = fetch(server);  // an error answer's body is not written into the partial
    EXPECT_EQ(refused.status, 404);
    EXPECT_EQ(PartialDownload::Length(target()), static_cast<int64_t>(half));
    const auto r = fetch(server);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.resumedFrom, half);
    // bytes counts only what this transfer fetched: 307203 - 153601 = 153602.
    EXPECT_EQ(r.bytes, size() - half);
    EXPECT_EQ(readFile(target()), readFile(served_ / "a.bin"));
    EXPECT_FALSE(exists(part()));
    EXPECT_FALSE(exists(PartialDownload::ValidatorPath(target())));
    const std::string range = "bytes=" + std::to_string(half) + "-";
    // The server notes a request without a range as "-". The 404 did not cost the partial, so the
    // third request asks for the same range as the second, "bytes=153601-".
    EXPECT_EQ(server.ranges("a.bin"), (std::vector<std::string>{"-", range, range}));
}

TEST_F(HttpTransferPoolResumeTest, AWholeAnswerStartsThePartialOver) {
    for (const bool changeFile : {true, false}) {
        SCOPED_TRACE(changeFile ? "file changed on the server" : "server ignoring ranges");
        // The first pass leaves a finished target, while leavePartial insists that there is none.
        std::filesystem::remove(target());
        leavePartial();
        DevServerProcess server;
        if (changeFile) {
            // Changed only after leavePartial, so the stored validator belongs to the old content
            // and the server sends the whole new file. The second pass keeps working with this new
            // content.
            writeFile(served_ / "a.bin", std::string(200 * 1024, 'b') + "changed");
            ASSERT_TRUE(server.start(served_.str()));
        } else {
            ASSERT_TRUE(server.start(served_.str(), {"--ignore-ranges"}));
        }
        const auto r = fetch(server);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(r.resumedFrom, 0u);
        EXPECT_EQ(readFile(target()), readFile(served_ / "a.bin"));      // nothing appended twice
        EXPECT_EQ(server.ranges("a.bin").at(0).rfind("bytes=", 0), 0u);  // a range was asked for
    }
}

TEST_F(HttpTransferPoolResumeTest, KeepPartialLeavesTheTargetToTheCaller) {
    writeFile(target(), "old");
    DevServerProcess server;
    ASSERT_TRUE(server.start(served_.str()));
    // With keepPartial the transfer succeeds but stops before its last step: the whole body waits
    // under the partial's name, and the old target stays until Commit replaces it.
    const auto r = fetch(server, {.keepPartial = true});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(readFile(target()), "old");
    EXPECT_EQ(readFile(part()), readFile(served_ / "a.bin"));
    std::string error;
    ASSERT_TRUE(PartialDownload::Commit(target(), error)) << error;
    EXPECT_EQ(readFile(target()), readFile(served_ / "a.bin"));
    EXPECT_FALSE(exists(part()));
    EXPECT_FALSE(exists(PartialDownload::ValidatorPath(target())));
}

TEST_F(HttpTransferPoolResumeTest, AFileGrowingBeyondItsLimitIsCutOffAndDropped) {
    DevServerProcess server;
    ASSERT_TRUE(server.start(served_.str()));
    // Unlike a transfer that was cut off by the server, one that goes over its limit leaves no
    // partial to resume.
    const auto r = fetch(server, {.maxBytes = 1000});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.tooLarge);
    EXPECT_NE(r.error.find("larger than the limit of 1000 bytes"), std::string::npos) << r.error;
    EXPECT_LE(r.bytes, 1000u);
    EXPECT_FALSE(exists(part()));
    EXPECT_FALSE(exists(target()));
    // Counted over the resumed bytes too.
    leavePartial();
    // The limit is 153601 + 10 = 153611. The 153602 bytes still to come would fit by themselves;
    // only together with the 153601 already on disk do they exceed it.
    const auto resumed = fetch(server, {.maxBytes = size() / 2 + 10});
    EXPECT_TRUE(resumed.tooLarge);
    EXPECT_FALSE(exists(part()));
}

TEST_F(HttpTransferPoolResumeTest, APartialThatCannotBeContinuedIsDropped) {
    // A partial as long as the server's file or longer: the server cannot serve the range (416).
    leavePartial();
    // Four bytes longer than the served file, so the range would start at 307207, past its end.
    // The validator from leavePartial still matches, so the server answers with 416 and not with
    // the whole file.
    writeFile(part(), readFile(served_ / "a.bin") + "more");
    DevServerProcess server;
    ASSERT_TRUE(server.start(served_.str()));
    const auto r = fetch(server);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.status, 416);
    EXPECT_FALSE(exists(part()));
    ASSERT_TRUE(fetch(server).ok);  // and the next request starts from zero
    EXPECT_EQ(readFile(target()), readFile(served_ / "a.bin"));
}

TEST_F(HttpTransferPoolResumeTest, OneTargetIsWrittenByOneTransferAtATime) {
    DevServerProcess slow;
    // The delay keeps the first transfer busy while the second one for the same target comes in.
    ASSERT_TRUE(slow.start(served_.str(), {"--delay-ms", "300"}));
    Results results;
    ASSERT_TRUE(pool_.download(url(slow, "a.bin"), target(), results.handler()));
    ASSERT_TRUE(pool_.download(url(slow, "a.bin"), target(), results.handler()));
    pool_.waitIdle();
    const auto& list = results.byFile[target()];
    ASSERT_EQ(list.size(), 2u);
    // Either of the two may win, so the test asks only that exactly one succeeded, and then looks
    // for the reason in the other.
    EXPECT_NE(list[0].ok, list[1].ok);
    EXPECT_NE((list[0].ok ? list[1] : list[0]).error.find("another download"), std::string::npos);
    EXPECT_EQ(readFile(target()), readFile(served_ / "a.bin"));
    // The loser is turned away before it sends a request.
    EXPECT_EQ(slow.requestCount("a.bin"), 1);
}

TEST(HttpTransferPoolPartialTest, NamesAndLinksUnderThePartialsName) {
    EXPECT_EQ(PartialDownload::PartPath("d/a.bin"), "d/a.bin.part");
    // name -> its target, "" when it is no partial's name
    const std::vector<std::pair<std::string, std::string>> names = {
        {"a.bin.part", "a.bin"}, {"sub/a.bin.part.validator", "sub/a.bin"},
        {"a.bin", ""},           {".part", ""},
        {"sub/.part", ""},       {"a.part.part", "a.part"},
    };
    // Only the last suffix is taken off, so "a.part.part" belongs to "a.part", and a name with
    // nothing before the suffix has no target.
    for (const auto& [name, target] : names) {
        std::string t;
        EXPECT_EQ(PartialDownload::IsPartialName(name, &t), !target.empty()) << name;
        if (!target.empty()) {
            EXPECT_EQ(t, target) << name;
        }
    }

    TempDir dir;
    writeFile(dir / "outside.bin", "outside");
    const std::string target = (dir / "a.bin").string();
    // A link planted under the partial's name is replaced, never written through.
    std::filesystem::create_symlink(dir / "outside.bin", PartialDownload::PartPath(target));
    // With a usable validator in place, the link alone is the reason to start over.
    writeFile(PartialDownload::ValidatorPath(target), "\"tag\"");
    {
        // The inner scopes end each PartialDownload before its files are inspected or replaced.
        PartialDownload p;
        std::string error;
        ASSERT_TRUE(p.Open(target, error)) << error;
        // The 7 bytes of outside.bin behind the link are not counted as already downloaded.
        EXPECT_EQ(p.Offset(), 0u);
        ASSERT_TRUE(p.Write("new", 3));
        ASSERT_TRUE(p.CommitOpen(error)) << error;
    }
    EXPECT_EQ(readFile(dir / "outside.bin"), "outside");
    EXPECT_EQ(readFile(target), "new");
    // A validator that would break the request header is not used.
    writeFile(PartialDownload::PartPath(target), "12345");
    writeFile(PartialDownload::ValidatorPath(target), "\"tag\"\r\nX-Evil: 1");
    {
        PartialDownload p;
        std::string error;
        ASSERT_TRUE(p.Open(target, error)) << error;
        // Without a usable validator a range could not be guarded, so the 5 old bytes are given up
        // and the partial is emptied on opening.
        EXPECT_EQ(p.Offset(), 0u);
        EXPECT_EQ(PartialDownload::Length(target), 0);
    }
    // Nor is a partial with a second name elsewhere appended to.
    std::filesystem::remove(PartialDownload::PartPath(target));
    // A hard link looks like any regular file, so a check for symbolic links does not notice it.
    // Both names share one content, and appending here would change outside.bin.
    std::filesystem::create_hard_link(dir / "outside.bin", PartialDownload::PartPath(target));
    writeFile(PartialDownload::ValidatorPath(target), "\"tag\"");
    {
        PartialDownload p;
        std::string error;
        ASSERT_TRUE(p.Open(target, error)) << error;
        EXPECT_EQ(p.Offset(), 0u);
        ASSERT_TRUE(p.Write("more", 4));
    }
    EXPECT_EQ(readFile(dir / "outside.bin"), "outside");
    // Committing never replaces a link.
    std::filesystem::remove(target);
    // This time the link stands at the target and not at the partial, so it is Commit that has to
    // refuse.
    std::filesystem::create_symlink(dir / "outside.bin", target);
    writeFile(PartialDownload::PartPath(target), "x");
    std::string error;
    EXPECT_FALSE(PartialDownload::Commit(target, error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos);
    EXPECT_EQ(readFile(dir / "outside.bin"), "outside");
}

}  // namespace

namespace {

TEST(HttpTransferPoolTlsTest, CertificatesAreVerified) {
    testsupport::TlsSite site;
    ASSERT_TRUE(site.start({{"a.txt", "over tls"}})) << site.error();
    // Makes sure that the site really is served over TLS; over plain HTTP the trusting half would
    // prove nothing.
    ASSERT_EQ(site.url("a.txt").rfind("https://", 0), 0u);

    Results results;
    HttpTransferPool untrusting(1);
    ASSERT_TRUE(untrusting.download(site.url("a.txt"), (site / "refused").string(), results.handler()));
    untrusting.waitIdle();
    const auto& refused = results.byFile[(site / "refused").string()];
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused[0].ok);  // a self-signed server is not trusted by default
    EXPECT_NE(refused[0].error.find("certificate"), std::string::npos) << refused[0].error;

    HttpTransferPool trusting(1);
    // Set before this pool's first download. The certificate is self-signed, so the server's own
    // file serves as the CA file. The pool above has no such setting, which makes it the only
    // difference between the two.
    trusting.setCaFile(site.certFile());
    const std::string fetched = (site / "fetched").string();
    ASSERT_TRUE(trusting.download(site.url("a.txt"), fetched, results.handler()));
    trusting.waitIdle();
    ASSERT_EQ(results.byFile[fetched].size(), 1u);
    EXPECT_TRUE(results.byFile[fetched][0].ok) << results.byFile[fetched][0].error;
    EXPECT_EQ(readFile(fetched), "over tls");
}

}  // namespace
