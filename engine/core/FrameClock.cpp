#include "engine/core/FrameClock.h"

#include <thread>

namespace engine {

RealTimeClock::RealTimeClock(std::function<double()> interval) : interval_(std::move(interval)) {}

double RealTimeClock::nextFrame() {
    const auto now = Clock::now();
    if (first_) {
        first_ = false;
        last_ = now;
        deadline_ = now;
        // The first frame lasts one interval, as if a frame had just been shown.
        return interval_();
    }
    const double interval = interval_();
    if (interval > 0) {
        deadline_ += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
        // Far behind (a long frame): restart pacing instead of rushing to catch up.
        if (deadline_ < now - std::chrono::milliseconds(250)) deadline_ = now;
        std::this_thread::sleep_until(deadline_);
    }
    const auto t = Clock::now();
    const double delta = std::chrono::duration<double>(t - last_).count();
    last_ = t;
    return delta;
}

}  // namespace engine
