/*
 * Batches travel from producer to consumer: NewBatch supplies one, Push queues it, TakeAll swaps
 * out the whole list, and each taken batch ends in Release or returns through PutBack. The byte
 * count held_ rises in Push and falls only in Release or Clear, so batches being delivered still
 * count against the limits WaitForRoom checks.
 */
#include "net/EventQueue.h"

#include <algorithm>
#include <iterator>

namespace GameWork {

std::unique_ptr<EventBatch> EventQueue::NewBatch() {
    {
        std::lock_guard lock(m_lockObject);
        if (!pool_.empty()) {
            auto batch = std::move(pool_.back());
            pool_.pop_back();
            pooled_ -= batch->Capacity();
            return batch;
        }
    }
    return std::make_unique<EventBatch>();
}

size_t EventQueue::Push(std::unique_ptr<EventBatch> batch) {
    // Recorded once so that Release subtracts exactly what is added here, whatever happens to the
    // batch in between.
    batch->counted = batch->Bytes();
    std::lock_guard lock(m_lockObject);
    held_ += batch->counted;
    mEvents.push_back(std::move(batch));
    queued_.store(mEvents.size(), std::memory_order_release);
    return held_;
}

void EventQueue::TakeAll(Batches& out) {
    if (queued_.load(std::memory_order_acquire) == 0) return;
    std::lock_guard lock(m_lockObject);
    out.swap(mEvents);
    queued_.store(0, std::memory_order_release);
}

void EventQueue::PutBack(Batches batches) {
    std::lock_guard lock(m_lockObject);
    mEvents.insert(mEvents.begin(), std::make_move_iterator(batches.begin()), std::make_move_iterator(batches.end()));
    queued_.store(mEvents.size(), std::memory_order_release);
}

void EventQueue::Release(std::unique_ptr<EventBatch> batch) {
    std::vector<Waiter> ready;
    {
        std::lock_guard lock(m_lockObject);
        // The clamp stops unsigned wraparound: with held_ at 0 after Clear, a late batch counted
        // at 500 subtracts 0.
        held_ -= std::min(held_, batch->counted);  // a batch taken before Clear()
        const size_t capacity = batch->Capacity();
        if (capacity <= PoolCapacity && pooled_ + capacity <= PoolBytes) {
            batch->Clear();
            pooled_ += capacity;
            pool_.push_back(std::move(batch));
        }
        // Erasing shifts the next waiter into slot i, so i advances only when nothing was erased.
        for (size_t i = 0; i < waiters_.size();) {
            if (held_ <= waiters_[i].limit) {
                ready.push_back(std::move(waiters_[i]));
                waiters_.erase(waiters_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                ++i;
            }
        }
    }
    // Outside the lock: a waiter starts a read, which may queue at once.
    for (auto& w : ready) w.resume();
    // Already null if the batch was pooled; otherwise the storage is freed here, outside the lock.
    batch.reset();
}

bool EventQueue::WaitForRoom(size_t limit, std::function<void()> resume) {
    std::lock_guard lock(m_lockObject);
    // Tested under the lock that also guards the append, so a Release cannot slip between them and
    // leave the waiter unnoticed.
    if (held_ <= limit) return false;
    waiters_.push_back({limit, std::move(resume)});
    return true;
}

size_t EventQueue::HeldBytes() const {
    std::lock_guard lock(m_lockObject);
    return held_;
}

void EventQueue::Clear() {
    // Declared outside the locked block so that the dropped batches and callbacks are destroyed
    // after the lock is released.
    Batches dropped;
    std::vector<Waiter> waiters;
    {
        std::lock_guard lock(m_lockObject);
        dropped.swap(mEvents);
        queued_.store(0, std::memory_order_release);
        waiters.swap(waiters_);
        held_ = 0;
    }
}

}  // namespace GameWork
