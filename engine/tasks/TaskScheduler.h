// Runs frame tasks (coroutines and foreign enumerators) for the frame loop.
// Tasks are resumed after the per-frame calls, or at the end of the frame
// for EndOfFrame waits; a task whose owner is gone is dropped unresumed.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/tasks/FrameTask.h"

namespace engine {

class Behaviour;

class TaskScheduler {
public:
    TaskScheduler();
    ~TaskScheduler();

    // Runs the task at once up to its first wait; returns 0 if it finished there.
    TaskId start(Behaviour* owner, FrameTask task);
    TaskId start(Behaviour* owner, std::unique_ptr<FrameEnumerator> enumerator);
    void stop(TaskId id);
    void stopAll(const Behaviour* owner);
    bool isRunning(TaskId id) const;
    size_t count() const;

    enum class Phase { Frame, EndOfFrame };
    void run(Phase phase);
    void clear();

private:
    struct Body;
    struct CoroutineBody;
    struct EnumeratorBody;
    struct Entry {
        TaskId id = 0;
        Handle<Behaviour> owner;
        std::unique_ptr<Body> body;
        WaitCondition wait;
        bool finished = false;
    };
    TaskId add(Behaviour* owner, std::unique_ptr<Body> body);
    bool ready(const Entry& entry, Phase phase) const;
    void compact();

    std::vector<std::unique_ptr<Entry>> entries_;
    TaskId nextId_ = 1;
    int running_ = 0;
};

}  // namespace engine
