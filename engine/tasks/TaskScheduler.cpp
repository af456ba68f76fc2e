/*
 * Keeps a list of suspended tasks and resumes them when their waits are over. start wraps a
 * coroutine or an enumerator in a Body, add runs it up to its first wait, and run later asks ready
 * about the entries and resumes those that are due. Stopping an entry just marks it finished;
 * compact erases it at the end of an outermost run. running_ counts nested resumes, so that
 * compact does not destroy a body that is still on the call stack.
 */
#include "engine/tasks/TaskScheduler.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/platform/Log.h"

namespace engine {

// Rethrows the current exception to learn its type. Returning normally afterwards ends this one
// task and keeps the exception out of the frame loop.
void FrameTask::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::error(std::string("frame task failed: ") + e.what());
    } catch (...) {
        Log::error("frame task failed with an unknown exception");
    }
}

struct TaskScheduler::Body {
    virtual ~Body() = default;
    // Advances the task; false when it has finished. On true, `next` holds its wait.
    virtual bool resume(WaitCondition& next) = 0;
};

struct TaskScheduler::CoroutineBody : Body {
    std::coroutine_handle<FrameTask::promise_type> handle;
    explicit CoroutineBody(std::coroutine_handle<FrameTask::promise_type> h) : handle(h) {}
    // The body owns the coroutine frame; destroying it while suspended also runs the destructors
    // of the coroutine's locals.
    ~CoroutineBody() override {
        if (handle) handle.destroy();
    }
    bool resume(WaitCondition& next) override {
        handle.resume();
        if (handle.done()) return false;
        next = std::move(handle.promise().wait);
        return true;
    }
};

struct TaskScheduler::EnumeratorBody : Body {
    std::unique_ptr<FrameEnumerator> enumerator;
    explicit EnumeratorBody(std::unique_ptr<FrameEnumerator> e) : enumerator(std::move(e)) {}
    bool resume(WaitCondition& next) override {
        if (!enumerator->MoveNext()) return false;
        next = enumerator->currentWait();
        // A wait without a frame number gets the current one. Left negative, it would pass the
        // NextFrame test in ready during the frame that set it.
        if (next.setInFrame < 0) next.setInFrame = currentFrameForTasks();
        return true;
    }
};

TaskScheduler::TaskScheduler() = default;
TaskScheduler::~TaskScheduler() { clear(); }

TaskId TaskScheduler::start(Behaviour* owner, FrameTask task) {
    // 0 can mean "no task" because nextId_ starts at 1.
    if (!task.valid()) return 0;
    return add(owner, std::make_unique<CoroutineBody>(task.release()));
}

TaskId TaskScheduler::start(Behaviour* owner, std::unique_ptr<FrameEnumerator> enumerator) {
    if (!enumerator) return 0;
    return add(owner, std::make_unique<EnumeratorBody>(std::move(enumerator)));
}

TaskId TaskScheduler::add(Behaviour* owner, std::unique_ptr<Body> body) {
    auto entry = std::make_unique<Entry>();
    entry->id = nextId_++;
    entry->owner = owner;
    entry->body = std::move(body);
    // The raw pointer outlives growth of entries_: the task may start others while it runs, which
    // moves the unique_ptrs but not the Entry.
    Entry* raw = entry.get();
    entries_.push_back(std::move(entry));
    // Like the engine it stands in for, a task runs at once up to its first wait.
    ++running_;
    const bool more = raw->body->resume(raw->wait);
    --running_;
    if (!more) {
        raw->finished = true;
        return 0;
    }
    return raw->id;
}

// Marks without erasing, since a task may stop itself and its body must survive until resume
// returns.
void TaskScheduler::stop(TaskId id) {
    for (auto& e : entries_)
        if (e->id == id) e->finished = true;
}

void TaskScheduler::stopAll(const Behaviour* owner) {
    for (auto& e : entries_)
        if (e->owner.get() == owner) e->finished = true;
}

bool TaskScheduler::isRunning(TaskId id) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [id](const auto& e) { return e->id == id && !e->finished && e->owner.alive(); });
}

size_t TaskScheduler::count() const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [](const auto& e) { return !e->finished && e->owner.alive(); });
}

bool TaskScheduler::ready(const Entry& e, Phase phase) const {
    using Kind = WaitCondition::Kind;
    if (e.wait.kind == Kind::EndOfFrame) return phase == Phase::EndOfFrame;
    if (phase != Phase::Frame) return false;
    switch (e.wait.kind) {
        case Kind::NextFrame:
            // Strictly less: a wait set in frame 7 is not ready in 7 and is ready in 8.
            return e.wait.setInFrame < currentFrameForTasks();
        case Kind::Seconds:
            return timeReached(currentTimeForTasks(), e.wait.until);
        case Kind::SecondsRealtime:
            return timeReached(currentUnscaledTimeForTasks(), e.wait.until);
        case Kind::Until:
            // An empty predicate counts as ready.
            return !e.wait.ready || e.wait.ready();
        default:
            return false;
    }
}

void TaskScheduler::run(Phase phase) {
    ++running_;
    // Tasks started while this pass runs wait for the next pass.
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        // Fetched by index on each turn, because a resumed task may start another and reallocate
        // the vector.
        Entry* e = entries_[i].get();
        if (e->finished) continue;
        if (!e->owner.alive()) {
            e->finished = true;
            continue;
        }
        if (!ready(*e, phase)) continue;
        if (!e->body->resume(e->wait)) e->finished = true;
    }
    --running_;
    // A run nested inside a task leaves the erasing to the outer one, whose index and entry
    // pointer must stay valid.
    if (running_ == 0) compact();
}

void TaskScheduler::compact() {
    std::erase_if(entries_, [](const auto& e) { return e->finished || !e->owner.alive(); });
}

void TaskScheduler::clear() { entries_.clear(); }

}  // namespace engine
