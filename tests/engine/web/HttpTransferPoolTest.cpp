#include "engine/web/HttpTransferPool.h"

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "tests/support/DevServerProcess.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/NginxServer.h"

using engine::HttpTransferPool;
using engine::HttpTransferResult;
using testsupport::DevServerProcess;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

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
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(pool.download(url(server, "many/" + std::to_string(i) + "?v=1"), (out_ / std::to_string(i)).string(),
                                  results.handler()));
    const auto big = (out_ / "a.bin").string();
    ASSERT_TRUE(pool.download(url(server, "a.bin"), big, results.handler()));
    pool.waitIdle();
    EXPECT_EQ(pool.inFlight(), 0u);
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
    ASSERT_TRUE(server.start(served_.str(), {"--fault-first", "4", "--fault", "500,404,truncate,drop"}));
    HttpTransferPool pool(2);
    Results results;
    // One after the other, so that each request meets the next fault mode.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(pool.download(url(server, "a.bin"), (out_ / ("f" + std::to_string(i))).string(), results.handler()));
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

TEST_F(HttpTransferPoolTest, RequestsThatCannotStartAreRefusedWithoutACallback) {
    HttpTransferPool pool(1);
    Results results;
    std::string error;
    EXPECT_FALSE(pool.download("not a url", (out_ / "x").string(), results.handler(), &error));
    EXPECT_NE(error.find("URL"), std::string::npos);
    EXPECT_FALSE(pool.download("http://127.0.0.1:1/x", (out_ / "no/such/folder/x").string(), results.handler(), &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    pool.waitIdle();
    EXPECT_TRUE(results.byFile.empty());
}

TEST_F(HttpTransferPoolTest, ConnectionRefusedIsAnError) {
    HttpTransferPool pool(1);
    Results results;
    const int port = testsupport::freeLoopbackPort();
    ASSERT_TRUE(pool.download("http://127.0.0.1:" + std::to_string(port) + "/x", (out_ / "x").string(), results.handler()));
    pool.waitIdle();
    ASSERT_EQ(results.byFile.size(), 1u);
    EXPECT_FALSE(results.byFile.begin()->second[0].ok);
}

}  // namespace

namespace {

TEST(HttpTransferPoolTlsTest, CertificatesAreVerified) {
    ASSERT_TRUE(testsupport::NginxServer::available());
    TempDir dir;
    const std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
    const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                             "-addext subjectAltName=IP:127.0.0.1 -keyout " + key + " -out " + cert + " 2>/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0);
    // nginx workers may run as an unprivileged user: the served tree must be readable to them.
    const auto readable = std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                          std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                          std::filesystem::perms::others_exec;
    std::filesystem::permissions(dir.path(), readable);
    writeFile(dir / "site/a.txt", "over tls");
    std::filesystem::permissions(dir / "site", readable);
    testsupport::NginxServer nginx;
    ASSERT_TRUE(nginx.startTls((dir / "site").string(), cert, key)) << nginx.error();
    ASSERT_EQ(nginx.baseUrl().rfind("https://", 0), 0u);

    Results results;
    HttpTransferPool untrusting(1);
    ASSERT_TRUE(untrusting.download(nginx.baseUrl() + "a.txt", (dir / "refused").string(), results.handler()));
    untrusting.waitIdle();
    const auto& refused = results.byFile[(dir / "refused").string()];
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_FALSE(refused[0].ok);  // a self-signed server is not trusted by default
    EXPECT_NE(refused[0].error.find("certificate"), std::string::npos) << refused[0].error;

    HttpTransferPool trusting(1);
    trusting.setCaFile(cert);
    ASSERT_TRUE(trusting.download(nginx.baseUrl() + "a.txt", (dir / "fetched").string(), results.handler()));
    trusting.waitIdle();
    ASSERT_EQ(results.byFile[(dir / "fetched").string()].size(), 1u);
    EXPECT_TRUE(results.byFile[(dir / "fetched").string()][0].ok) << results.byFile[(dir / "fetched").string()][0].error;
    EXPECT_EQ(readFile(dir / "fetched"), "over tls");
}

}  // namespace
