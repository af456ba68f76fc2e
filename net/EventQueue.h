// The queue of socket events between the socket's I/O threads and the main
// thread: batches in arrival order under one lock, a small pool of emptied
// batches for reuse, and the memory the queued events hold. A reader that
// finds the queue over its limit stops and is resumed once delivery has made
// room, so a server that sends faster than the game takes its events cannot
// grow the queue without bound. Any thread may use it.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "net/EventBatch.h"

namespace GameWork {

class EventQueue {
public:
    using Batches = std::vector<std::unique_ptr<EventBatch>>;

    // An empty batch, from the pool when it has one.
    std::unique_ptr<EventBatch> NewBatch();
    // Appends a batch; yields the memory the queue then holds.
    size_t Push(std::unique_ptr<EventBatch> batch);
    // Everything queued now, oldest first, into the empty `out` (whose
    // storage the queue keeps). Its memory counts until Release.
    void TakeAll(Batches& out);
    // Batches taken but not delivered go back to the front, in order.
    void PutBack(Batches batches);
    // A delivered batch: its memory no longer counts and its storage goes
    // back to the pool. Runs the waiters that now have room, on this thread.
    void Release(std::unique_ptr<EventBatch> batch);
    // Keeps resume until the queue holds no more than limit bytes. False
    // when it holds no more already: resume is not kept, the caller goes on.
    bool WaitForRoom(size_t limit, std::function<void()> resume);
    size_t HeldBytes() const;
    // Drops every event and waiter (a new engine run).
    void Clear();

private:
    struct Waiter {
        size_t limit;
        std::function<void()> resume;
    };
    // Emptied batches are kept up to this much storage: a frame that comes
    // late finds the reader several blocks ahead, and blocks freed then are
    // blocks the reader allocates and faults in again right after.
    static constexpr size_t PoolBytes = 16 << 20;
    // A batch that grew beyond this (a burst of large messages) is freed
    // rather than kept.
    static constexpr size_t PoolCapacity = 2 << 20;

    mutable std::mutex m_lockObject;
    Batches mEvents;
    // Batches in mEvents, readable without the lock: an empty frame does
    // not contend with the reader.
    std::atomic<size_t> queued_{0};
    std::vector<std::unique_ptr<EventBatch>> pool_;
    size_t pooled_ = 0;  // storage of the batches in pool_
    std::vector<Waiter> waiters_;
    size_t held_ = 0;
};

}  // namespace GameWork
