#include "engine/core/FrameClock.h"

namespace engine {

RealTimeClock::RealTimeClock(std::function<double()> interval) : interval_(std::move(interval)) {}

double RealTimeClock::nextFrame() {
    const auto now = Clock::now();
    if (first_) {
        first_ = false;
        last_ = now;
        const double interval = interval_();
        pacer_.wait(interval);
        // The first frame lasts one interval, as if a frame had just been shown.
        return interval;
    }
    pacer_.wait(interval_());
    const auto t = Clock::now();
    const double delta = std::chrono::duration<double>(t - last_).count();
    last_ = t;
    return delta;
}

}  // namespace engine
