// The web loader against real servers: one HTTP policy with the download
// pool (CA bundle, stall rule), body limits, and requests that end at once
// when aborted or dropped while the server stalls.
#include "engine/web/HttpPolicy.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/web/HttpTransferPool.h"
#include "engine/web/WebRequest.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/EngineFixture.h"
#include "tests/support/TlsSite.h"

using namespace engine;
using testsupport::readFile;
using testsupport::TempDir;
using testsupport::writeFile;

namespace {

// The policy is shared by the whole process. saved_ is filled when the fixture is built, before
// the test body runs, and TearDown puts it back even after a failed assertion, so no test leaves
// its settings to the next.
class HttpPolicyTest : public ::testing::Test {
protected:
    void TearDown() override { HttpPolicy::set(saved_); }
    const HttpPolicy saved_ = HttpPolicy::current();
};

TEST_F(HttpPolicyTest, OneCaSettingServesTheWebLoaderAndTheDownloads) {
    testsupport::TlsSite site;
    ASSERT_TRUE(site.start({{"files.txt", "version|1|tls"}})) << site.error();
    const std::string url = site.url("files.txt");

    // trusted by the policy -> both fetch, else both refuse
    for (const bool trusted : {false, true}) {
        SCOPED_TRACE(trusted ? "CA set" : "no CA");
        // Each pass starts from the saved policy and not from the one set by the pass before, so
        // only caFile differs.
        HttpPolicy policy = saved_;
        policy.caFile = trusted ? site.certFile() : "";
        // Set before the request and the pool are made; the pool is given no CA file of its own
        // here, so both depend on the policy.
        HttpPolicy::set(policy);

        auto request = WebRequest::Get(url);
        request->wait();
        EXPECT_EQ(request->error().empty(), trusted) << request->error();
        if (trusted) EXPECT_EQ(request->text(), "version|1|tls");
        else EXPECT_NE(request->error().find("certificate"), std::string::npos) << request->error();

        HttpTransferPool pool(1);
        // Starts as the wrong answer, so a handler that does not run fails the check too.
        bool ok = !trusted;
        const std::string target = (site / (trusted ? "fetched" : "refused")).string();
        ASSERT_TRUE(pool.download(url, target, [&](const HttpTransferResult& r) { ok = r.ok; }));
        // The handler writes to a local variable, so it must be done before ok is read and goes
        // out of scope.
        pool.waitIdle();
        EXPECT_EQ(ok, trusted);
    }
}

TEST_F(HttpPolicyTest, ARequestEndsSoonAfterItIsDroppedOrAbortedWhileTheServerStalls) {
    TempDir site;
    writeFile(site / "files.txt", "version|1|t");
    testsupport::DevServerProcess server;
    // 1000 is far above the two requests made here, so both meet the stall.
    ASSERT_TRUE(server.start(site.str(), {"--fault-first", "1000", "--fault", "stall"}));
    // The stall rule alone would take 30 s here.
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "dropped" : "aborted");
        auto request = WebRequest::Get(server.baseUrl() + "files.txt");
        // Gives the request time to get going; the check after it proves that the drop or abort
        // hits an unfinished one.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_FALSE(request->isDone());
        const auto started = std::chrono::steady_clock::now();
        if (drop) {
            // The time measured includes this release, which must not sit out the server's stall.
            request.reset();
        } else {
            request->Abort();
            request->wait();
            EXPECT_NE(request->error().find("aborted"), std::string::npos) << request->error();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
    }
}

TEST_F(HttpPolicyTest, ABodyOverItsLimitFailsTheRequest) {
    TempDir site;
    writeFile(site / "big.txt", std::string(5000, 'x'));
    writeFile(site / "small.txt", std::string(100, 'x'));
    testsupport::DevServerProcess server;
    // The fault is confined to one path, so big.txt and small.txt are answered normally by the
    // same server.
    ASSERT_TRUE(server.start(site.str(), {"--fault-first", "1000", "--fault", "endless", "--only", "endless"}));
    // The file itself is empty; the body without an end is made by the server's fault mode.
    writeFile(site / "endless", "");
    // url, limit -> accepted
    const struct {
        std::string url;
        bool accepted;
    } cases[] = {
        {"file://" + (site / "big.txt").string(), false},
        {"file://" + (site / "small.txt").string(), true},
        {server.baseUrl() + "big.txt", false},  // the length is announced
        {server.baseUrl() + "small.txt", true},
        {server.baseUrl() + "endless", false},  // no length, a body that never ends
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto request = WebRequest::Get(c.url, 1000);
        request->wait();
        EXPECT_EQ(request->error().empty(), c.accepted) << request->error();
        EXPECT_EQ(request->tooLarge(), !c.accepted);
        if (!c.accepted) {
            EXPECT_NE(request->error().find("larger than the limit of 1000 bytes"), std::string::npos)
                << request->error();
            // Nothing is handed out of a refused body, not even the part that was within the
            // limit.
            EXPECT_TRUE(request->bytes().empty());
        }
    }
}

}  // namespace
