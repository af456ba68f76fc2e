/*
 * Keeps a running deadline that moves one step per call, and sleeps until it.
 */
#include "engine/core/FramePacer.h"

#include <thread>

namespace engine {

FramePacer::FramePacer() : FramePacer(&Clock::now, [](Clock::time_point t) { std::this_thread::sleep_until(t); }) {}

FramePacer::FramePacer(Now now, SleepUntil sleepUntil) : now_(std::move(now)), sleepUntil_(std::move(sleepUntil)) {}

void FramePacer::wait(double step) {
    const Clock::time_point now = now_();
    if (!started_ || step <= 0) {
        started_ = step > 0;
        deadline_ = now;
        return;
    }
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(step));
    deadline_ += period;
    // With a 10 ms step and the last deadline at 100, a call at 118 returns at once and keeps 110;
    // at 125 pacing restarts there.
    if (deadline_ + period < now) {
        deadline_ = now;
        return;
    }
    if (deadline_ > now) sleepUntil_(deadline_);
}

}  // namespace engine
