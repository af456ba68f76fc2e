#include "startup/DownloadThread.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "engine/web/HttpTransferPool.h"
#include "startup/NotiConst.h"
#include "startup/ThreadManager.h"
#include "tests/startup/PipelineFixture.h"
#include "tests/support/DevServerProcess.h"

using namespace GameWork;
using namespace testsupport;

namespace {

class DownloadThreadTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        writeFile(served_ / "a.txt", "a");
        writeFile(served_ / "b.txt", "b");
        ASSERT_TRUE(server_.start(served_.str()));
    }
    ThreadEvent request(const std::string& path, std::vector<std::string> extra = {}) {
        ThreadEvent ev;
        ev.Key = NotiConst::UPDATE_DOWNLOAD;
        ev.evParams = {server_.baseUrl() + path, (dir_.path() / path).string()};
        for (auto& e : extra) ev.evParams.push_back(e);
        return ev;
    }
    NotiHandler record() {
        return [this](const NotiData& d) {
            std::lock_guard lock(mutex_);
            notices_.push_back(d);
        };
    }
    size_t noticeCount() {
        std::lock_guard lock(mutex_);
        return notices_.size();
    }
    TempDir served_;
    DevServerProcess server_;
    std::mutex mutex_;
    std::vector<NotiData> notices_;
};

TEST_F(DownloadThreadTest, RequestsWaitForTheWorkerAndAreServedInQueueOrder) {
    ThreadManager* threads = ThreadManager::Instance();
    threads->AddEvent(request("a.txt"), record());
    threads->AddEvent(request("b.txt", {"data"}), record());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(DownloadThread::QueuedCount(), 2u);  // the worker starts before the manager's first frame
    frames(1);
    ASSERT_TRUE(runUntil([&] { return noticeCount() == 2; }, 10));
    // Completions arrive in any order.
    std::sort(notices_.begin(), notices_.end(), [](const NotiData& x, const NotiData& y) { return x.evPath < y.evPath; });
    EXPECT_EQ(notices_[0].evName, "UpdateDownload");
    EXPECT_EQ(notices_[0].evPath, (dir_.path() / "a.txt").string());
    EXPECT_EQ(notices_[0].evUrl, server_.baseUrl() + "a.txt");
    EXPECT_EQ(readFile(dir_.path() / "b.txt"), "b");
    EXPECT_TRUE(log_.contains(engine::LogLevel::Info, "Download File Completed:" + (dir_.path() / "a.txt").string()));
    EXPECT_EQ(server_.requests("/a.txt").size(), 1u);
}

TEST_F(DownloadThreadTest, FailuresAreReportedAndBadRequestsDropped) {
    ThreadManager* threads = ThreadManager::Instance();
    frames(1);
    ThreadEvent unknown = request("a.txt");
    unknown.Key = "Other";
    threads->AddEvent(unknown, record());
    ThreadEvent broken = request("a.txt");
    broken.evParams[0] = "no url";
    threads->AddEvent(broken, record());
    threads->CloseOhterTheard();
    threads->AddEvent(request("missing.txt"), record());
    ASSERT_TRUE(runUntil([&] { return noticeCount() == 1; }, 10));
    frames(5);
    EXPECT_EQ(noticeCount(), 1u);
    EXPECT_EQ(notices_[0].evName, "UPDATE_ERROR");
    EXPECT_TRUE(expectedError("Download Error:" + (dir_.path() / "missing.txt").string() + "-->"));
    EXPECT_TRUE(expectedError("no url"));  // a start that failed, logged with its reason
    EXPECT_EQ(server_.requestCount("a.txt"), 0);
    EXPECT_EQ(threads->WorkerCount(), 1);
}

TEST_F(DownloadThreadTest, StoppingTheManagerLeavesStartedDownloadsToComplete) {
    DevServerProcess slow;
    ASSERT_TRUE(slow.start(served_.str(), {"--delay-ms", "200"}));
    ThreadManager* threads = ThreadManager::Instance();
    frames(1);
    ThreadEvent ev = request("a.txt");
    ev.evParams[0] = slow.baseUrl() + "a.txt";
    threads->AddEvent(ev, record());
    ASSERT_TRUE(runUntil([&] { return DownloadThread::QueuedCount() == 0; }, 5));
    engine::DestroyImmediate(threads->gameObject());
    engine::HttpTransferPool::shared().waitIdle();
    ASSERT_EQ(noticeCount(), 1u);
    EXPECT_EQ(notices_[0].evName, "UpdateDownload");
}

}  // namespace
