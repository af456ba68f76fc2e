// Paces frames to a period on a monotonic clock. Each frame's moment is one
// step after the previous frame's moment, not after the previous frame's
// end, so the time a frame takes is not added to its step and the mean
// period stays the step. A frame that comes late by less than a step makes
// the next one wait less; one more than a whole step behind restarts pacing
// from now: missed frames are dropped, never made up for by frames run back
// to back. The clock and the sleep can be replaced (tests).
#pragma once

#include <chrono>
#include <functional>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    using SleepUntil = std::function<void(Clock::time_point)>;

    FramePacer();
    FramePacer(Now now, SleepUntil sleepUntil);

    // Waits until the next frame's moment, `step` seconds after the last
    // one's; the first call does not wait. A step of 0 or less does not wait
    // either and restarts pacing.
    void wait(double step);

private:
    Now now_;
    SleepUntil sleepUntil_;
    Clock::time_point deadline_;
    bool started_ = false;
};

}  // namespace engine
