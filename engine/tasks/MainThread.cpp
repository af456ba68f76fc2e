/*
 * Queues closures from any thread and runs them in posting order on the thread that calls drain.
 * One mutex guards both the queue and the recorded main thread id, and closures run with it
 * released, so they may post more work themselves.
 */
#include "engine/tasks/MainThread.h"

#include <cstdlib>
#include <deque>
#include <mutex>
#include <iterator>
#include <thread>

#include "engine/core/FrameBudget.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> work;
    // The thread that first touches the queue counts as the main one until adoptCurrentThread is
    // called.
    std::thread::id mainThread = std::this_thread::get_id();
};
Queue& queue() {
    static Queue q;
    return q;
}
}  // namespace

void MainThread::post(std::function<void()> work) {
    std::lock_guard lock(queue().mutex);
    queue().work.push_back(std::move(work));
}

size_t MainThread::drain() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queue().mutex);
        // Work posted while the batch runs lands in the emptied queue and waits for the next
        // drain.
        batch.swap(queue().work);
    }
    for (auto& w : batch) w();
    return batch.size();
}

size_t MainThread::drain(const FrameBudget& budget) {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queue().mutex);
        batch.swap(queue().work);
    }
    size_t ran = 0;
    while (ran < batch.size()) {
        batch[ran++]();
        // Tested after each closure, so at least one runs even when the budget is already spent.
        if (!budget.left()) break;
    }
    if (ran < batch.size()) {
        std::lock_guard lock(queue().mutex);
        // Leftovers go ahead of newer work: if A of A, B, C posts D and the budget ends, the queue
        // becomes B, C, D.
        queue().work.insert(queue().work.begin(),
                            std::make_move_iterator(batch.begin() + static_cast<std::ptrdiff_t>(ran)),
                            std::make_move_iterator(batch.end()));
    }
    return ran;
}

size_t MainThread::pending() {
    std::lock_guard lock(queue().mutex);
    return queue().work.size();
}

void MainThread::discardPending() {
    // Declared before the lock so that it is destroyed after the unlock; a closure's destructor
    // may then use the queue without deadlock.
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(queue().mutex);
    dropped.swap(queue().work);
}

void MainThread::adoptCurrentThread() {
    std::lock_guard lock(queue().mutex);
    queue().mainThread = std::this_thread::get_id();
}

bool MainThread::isCurrent() {
    std::lock_guard lock(queue().mutex);
    return queue().mainThread == std::this_thread::get_id();
}

void MainThread::check([[maybe_unused]] const char* what) {
#if NH_MAIN_THREAD_CHECK
    if (!isCurrent()) {
        Log::error(std::string(what) + " called off the main thread; post the work with MainThread::post instead");
        std::abort();
    }
#endif
}

}  // namespace engine
