/*
 * Turns a number of seconds into an end time on the clock, which the budget checks then compare
 * against.
 */
#include "engine/core/FrameBudget.h"

namespace engine {

// end_ starts at the current time, so nothing is left until begin() runs.
FrameBudget::FrameBudget(double seconds, std::function<Clock::time_point()> now)
    : seconds_(seconds), now_(std::move(now)), end_(now_()) {}

void FrameBudget::begin() {
    end_ = now_() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds_));
}

void FrameBudget::setSeconds(double seconds) { seconds_ = seconds; }

}  // namespace engine
