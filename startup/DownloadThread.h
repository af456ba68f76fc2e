// A download worker: a thread that takes one request per pass off the one
// process-wide queue (every 2 ms) and starts it as an asynchronous download
// into its file (through the file's partial, see engine::PartialDownload).
// No retrying and no verification here.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

#include "startup/ThreadEvent.h"

namespace GameWork {

class WebClientEx;
struct AsyncCompletedEventArgs;

class DownloadThread {
public:
    DownloadThread();
    ~DownloadThread();

    void Start();
    void AddEvent(ThreadEvent ev, NotiHandler func);
    // Stops the worker; downloads already started still report their completion.
    void Abort();

    // Requests waiting in the queue (tests).
    static size_t QueuedCount();
    // Empties the queue; a new run in the same process starts from nothing.
    static void ClearQueue();

private:
    void OnUpdate();
    void OnDownloadFile(const ThreadEvent& ev);
    static void DownFileCompleted(WebClientEx& sender, const AsyncCompletedEventArgs& e);

    std::thread thread;
    std::atomic<bool> stopping_{false};

    static inline std::mutex m_lockObject;
    static inline std::deque<ThreadEvent> events;
};

}  // namespace GameWork
