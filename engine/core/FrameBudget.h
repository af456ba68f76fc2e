// The share of a frame that work outside input can grow may take (socket
// events, main-thread completions): one per engine, restarted as each frame
// begins and asked by each drain, which leaves the rest, in order, for the
// next frame. Every drain runs at least one piece of work a frame, so one
// source cannot starve the others. The time is wall time since the frame
// began; the clock can be replaced (tests).
#pragma once

#include <chrono>
#include <functional>

namespace engine {

class FrameBudget {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kDefaultSeconds = 0.004;

    explicit FrameBudget(double seconds = kDefaultSeconds, std::function<Clock::time_point()> now = &Clock::now);

    // A frame begins: the whole budget is there again.
    void begin();
    // True while the frame has budget left.
    bool left() const { return now_() < end_; }
    // Seconds left this frame; none or less once it is spent.
    double remaining() const { return std::chrono::duration<double>(end_ - now_()).count(); }
    void setSeconds(double seconds);
    double seconds() const { return seconds_; }

private:
    double seconds_;
    std::function<Clock::time_point()> now_;
    Clock::time_point end_;
};

}  // namespace engine
