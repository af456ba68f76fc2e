/*
 * Drives the download worker through ThreadManager against real HTTP servers and checks the files,
 * log lines and notices that come out. A test builds an event with request(), queues it by
 * AddEvent with the handler from record(), and runs a frame, which starts the worker that empties
 * the queue. The handler stores notices in notices_ under mutex_, and the test polls noticeCount()
 * until the expected number is in. Two tests bring a server of their own, one to hold its answer
 * back and one to note the order of arrival.
 */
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

// served_ is declared before server_, so on destruction the server goes first and the folder it
// serves outlives it.
class DownloadThreadTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        writeFile(served_ / "a.txt", "a");
        writeFile(served_ / "b.txt", "b");
        // A fatal failure here makes gtest skip the test body, so no test runs against a server
        // that did not come up.
        ASSERT_TRUE(server_.start(served_.str()));
    }
    ThreadEvent request(const std::string& path, std::vector<std::string> extra = {}) {
        ThreadEvent ev;
        ev.Key = NotiConst::UPDATE_DOWNLOAD;
        // The address comes first and the target file second. Tests overwrite evParams[0] to
        // redirect a request while the target stays as built from path.
        ev.evParams = {server_.baseUrl() + path, (dir_.path() / path).string()};
        for (auto& e : extra) ev.evParams.push_back(e);
        return ev;
    }
    // The handler captures this, so the fixture has to outlive the downloads it is given to. The
    // lock lets notices arrive on a thread other than the test's.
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
    // No frame has run yet, so the wait must leave both events queued; a worker started too early
    // would have taken them.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(DownloadThread::QueuedCount(), 2u);  // the worker starts before the manager's first frame
    frames(1);
    ASSERT_TRUE(runUntil([&] { return noticeCount() == 2; }, 10));
    // Completions arrive in any order.
    std::sort(notices_.begin(), notices_.end(),
              [](const NotiData& x, const NotiData& y) { return x.evPath < y.evPath; });
    // Reading notices_ without the lock relies on both expected notices being in already.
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
    // The address stays valid here, so the key alone must get the event dropped.
    unknown.Key = "Other";
    threads->AddEvent(unknown, record());
    ThreadEvent broken = request("a.txt");
    broken.evParams[0] = "no url";
    threads->AddEvent(broken, record());
    // With a single worker there is no other to close, so missing.txt, queued next, must still be
    // served.
    threads->CloseOhterTheard();
    threads->AddEvent(request("missing.txt"), record());
    ASSERT_TRUE(runUntil([&] { return noticeCount() == 1; }, 10));
    // Further frames give a late notice from the two dropped requests the chance to show up before
    // the count is checked again.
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
    // The delay keeps the answer outstanding while the manager is destroyed below.
    ASSERT_TRUE(slow.start(served_.str(), {"--delay-ms", "200"}));
    ThreadManager* threads = ThreadManager::Instance();
    frames(1);
    ThreadEvent ev = request("a.txt");
    ev.evParams[0] = slow.baseUrl() + "a.txt";
    threads->AddEvent(ev, record());
    // An empty queue means the worker has taken the request; destroying the manager sooner could
    // leave it unstarted.
    ASSERT_TRUE(runUntil([&] { return DownloadThread::QueuedCount() == 0; }, 5));
    engine::DestroyImmediate(threads->gameObject());
    // No frame runs after the manager is gone, so the notice must come without one.
    engine::HttpTransferPool::shared().waitIdle();
    ASSERT_EQ(noticeCount(), 1u);
    EXPECT_EQ(notices_[0].evName, "UpdateDownload");
}

}  // namespace

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

namespace {

// A loopback HTTP server of the test's own that notes when each request
// arrives and answers it with one byte.
class ArrivalServer {
public:
    ArrivalServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        // sin_port was left at zero, which has the system pick a free port; getsockname() tells
        // which.
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ArrivalServer() {
        // The thread may be blocked in accept(); the shutdown wakes it with a negative result and
        // serve() returns. The join must finish before the members the thread uses are destroyed.
        stop_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + "/" + path; }
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> arrivals() {
        std::lock_guard lock(mutex_);
        return arrivals_;
    }

private:
    void serve() {
        // One connection is answered and closed before the next is accepted, so arrivals_ follows
        // the order of accepting.
        while (!stop_) {
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char buf[1024];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t r = ::read(c, buf, sizeof buf);
                if (r <= 0) break;
                // Only the first read of a connection is recorded, so a request head that comes in
                // pieces counts once.
                if (head.empty()) {
                    std::lock_guard lock(mutex_);
                    const std::string first(buf, static_cast<size_t>(r));
                    // The path lies between the first two spaces: in "GET /one HTTP/1.1" the
                    // second is at 8, so 8 - 4 = 4 characters from index 4 give "/one".
                    arrivals_.emplace_back(first.substr(4, first.find(' ', 4) - 4), std::chrono::steady_clock::now());
                }
                head.append(buf, static_cast<size_t>(r));
            }
            const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 1\r\nConnection: close\r\n\r\nx";
            // sizeof counts the literal's closing null, so one byte less is sent and the body
            // matches Content-Length.
            [[maybe_unused]] auto w = ::write(c, reply, sizeof reply - 1);
            ::close(c);
        }
    }
    int fd_ = -1, port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> arrivals_;
    std::thread thread_;
};

// Requests queued in one frame are started one per pass of the worker, in
// queue order, passes at least 2 ms apart: five requests cannot all have
// started in less than four intervals after the worker began. The order is
// the server's, as the requests came, not sorted.
TEST_F(DownloadThreadTest, QueuedRequestsStartInOrderAtLeastTwoMillisecondsApart) {
    ArrivalServer arrivals;
    ThreadManager* threads = ThreadManager::Instance();  // workers not started before its first frame
    const std::vector<std::string> names = {"one", "two", "three", "four", "five"};
    for (const std::string& name : names) {
        ThreadEvent ev = request(name);
        ev.evParams[0] = arrivals.url(name);
        threads->AddEvent(ev, record());
    }
    // Taken before the frame that starts the worker, so the measured time cannot be shorter than
    // the draining itself.
    const auto begun = std::chrono::steady_clock::now();
    frames(1);  // starts the worker
    while (DownloadThread::QueuedCount() > 0) std::this_thread::yield();
    const double drained = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
    EXPECT_GE(drained, 4 * 2.0);
    ASSERT_TRUE(runUntil([&] { return noticeCount() == names.size(); }, 10));
    const auto seen = arrivals.arrivals();
    ASSERT_EQ(seen.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(seen[i].first, "/" + names[i]) << i;
}

// A manager that starts with several workers, as a build may configure.
class ThreeWorkers : public ThreadManager {
public:
    // Set in the constructor to be in place before the workers are made: WorkerCount() already
    // gives 3 right after AddComponent.
    ThreeWorkers() { count = 3; }
};

TEST_F(DownloadThreadTest, CloseOhterTheardKeepsTheFirstOfSeveralWorkersServing) {
    startEngine({});
    auto* threads = engine::GameObject::Create("Threads")->AddComponent<ThreeWorkers>();
    EXPECT_EQ(threads->WorkerCount(), 3);
    frames(1);  // started
    threads->CloseOhterTheard();
    EXPECT_EQ(threads->WorkerCount(), 1);
    threads->AddEvent(request("a.txt"), record());
    threads->AddEvent(request("b.txt"), record());
    ASSERT_TRUE(runUntil([&] { return noticeCount() == 2; }, 10));
    for (const auto& n : notices_) EXPECT_EQ(n.evName, "UpdateDownload");
    threads->CloseOhterTheard();  // again: nothing left to stop
    EXPECT_EQ(threads->WorkerCount(), 1);
    engine::DestroyImmediate(threads->gameObject());
}

}  // namespace
