#include "startup/DownloadThread.h"

#include <sys/prctl.h>

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "startup/NotiConst.h"
#include "startup/WebClientEx.h"

namespace GameWork {

namespace {
// The queue outlives the workers, not the run: a new run starts from an empty queue.
const bool queueResets = [] {
    engine::Engine::addRunResetHook([] { DownloadThread::ClearQueue(); });
    return true;
}();
}  // namespace

DownloadThread::DownloadThread() = default;

DownloadThread::~DownloadThread() { Abort(); }

void DownloadThread::Start() {
    if (thread.joinable()) return;
    stopping_ = false;
    thread = std::thread([this] { OnUpdate(); });
}

void DownloadThread::AddEvent(ThreadEvent ev, NotiHandler func) {
    std::lock_guard lock(m_lockObject);
    ev.func = std::move(func);
    events.push_back(std::move(ev));
}

void DownloadThread::Abort() {
    stopping_ = true;
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) thread.join();
}

size_t DownloadThread::QueuedCount() {
    std::lock_guard lock(m_lockObject);
    return events.size();
}

void DownloadThread::ClearQueue() {
    std::lock_guard lock(m_lockObject);
    events.clear();
}

void DownloadThread::OnUpdate() {
    // Each pass starts 2 ms after the previous one began: starts are never
    // closer than that (a late pass does not shorten the next wait), and
    // the time spent starting a download does not add to it.
    constexpr auto interval = std::chrono::milliseconds(2);
    // The default 50 us timer slack would stretch every 2 ms pass; a queue
    // of a few thousand small files would wait that much longer.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    while (!stopping_) {
        const auto passStart = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(m_lockObject);
            if (!events.empty()) {
                ThreadEvent ev = std::move(events.front());
                events.pop_front();
                if (ev.Key == NotiConst::UPDATE_DOWNLOAD) {
                    try {
                        OnDownloadFile(ev);
                    } catch (const std::exception& e) {
                        engine::Log::error(e.what());
                    }
                }
            }
        }
        std::this_thread::sleep_until(passStart + interval);
    }
}

void DownloadThread::OnDownloadFile(const ThreadEvent& ev) {
    if (ev.evParams.size() < 2) throw std::runtime_error("UpdateDownload needs a URL and a target file");
    const std::string& url = ev.evParams[0];
    const std::string& target = ev.evParams[1];
    auto client = std::make_shared<WebClientEx>();
    client->url = url;
    client->downFile = target;
    client->func = ev.func;
    client->maxBytes = ev.maxBytes;
    client->keepPartial = ev.keepPartial;
    client->partIdentity = ev.partIdentity;
    client->DownloadFileCompleted = &DownloadThread::DownFileCompleted;
    std::string error;
    if (!client->DownloadFileAsync(url, target, error)) throw std::runtime_error(error);
    // The transfer holds the client until it completes.
}

void DownloadThread::DownFileCompleted(WebClientEx& sender, const AsyncCompletedEventArgs& e) {
    std::string name;
    if (e.Cancelled || !e.Error.empty()) {
        engine::Log::error("Download Error:" + sender.downFile + "-->" + (e.Error.empty() ? "cancelled" : e.Error));
        name = NotiConst::UPDATE_ERROR;
    } else {
        engine::Log::info("Download File Completed:" + sender.downFile);
        name = NotiConst::UPDATE_DOWNLOAD;
    }
    NotiData data(name, sender.downFile);
    data.evUrl = sender.url;
    data.resumedWithoutValidator = e.ResumedWithoutValidator;
    NotiHandler func = sender.func;
    sender.Dispose();
    if (!func) return;
    try {
        func(data);
    } catch (const std::exception& ex) {
        engine::Log::error(ex.what());
    }
}

}  // namespace GameWork
