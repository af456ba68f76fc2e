// Where frame durations come from: fixed steps (tests and headless runs;
// never sleeps) or real time paced to a frame interval (FramePacer's rule).
#pragma once

#include <chrono>
#include <functional>

#include "engine/core/FramePacer.h"

namespace engine {

class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Blocks as pacing requires, then returns the duration of the frame about to run.
    virtual double nextFrame() = 0;
};

class FixedStepClock : public FrameClock {
public:
    explicit FixedStepClock(double step) : step_(step) {}
    double nextFrame() override { return step_; }
    void setStep(double step) { step_ = step; }

private:
    double step_;
};

class RealTimeClock : public FrameClock {
public:
    // interval(): seconds per frame to pace to (0 = as fast as possible).
    explicit RealTimeClock(std::function<double()> interval);
    double nextFrame() override;

private:
    using Clock = std::chrono::steady_clock;
    std::function<double()> interval_;
    FramePacer pacer_;
    Clock::time_point last_;
    bool first_ = true;
};

}  // namespace engine
