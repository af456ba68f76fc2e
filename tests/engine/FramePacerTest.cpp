#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "engine/core/FramePacer.h"

using namespace std::chrono_literals;
using engine::FramePacer;

namespace {

// A clock that only moves when a frame "works" or the pacer sleeps.
struct FakeClock {
    FramePacer::Clock::time_point t{};
    std::vector<FramePacer::Clock::time_point> frameStarts;
    FramePacer pacer{[this] { return t; }, [this](FramePacer::Clock::time_point until) { t = std::max(t, until); }};

    void frame(double step, std::chrono::microseconds work) {
        pacer.wait(step);
        frameStarts.push_back(t);
        t += work;
    }
    std::chrono::microseconds period(size_t i) const {
        return std::chrono::duration_cast<std::chrono::microseconds>(frameStarts[i] - frameStarts[i - 1]);
    }
};

constexpr double kStep = 0.02;  // 20 ms

}  // namespace

TEST(FramePacerTest, FramesStartOneStepAfterThePreviousMomentWhateverTheirWork) {
    FakeClock c;
    for (auto work : {5ms, 15ms, 19ms, 1ms}) c.frame(kStep, work);
    c.frame(kStep, 0ms);
    for (size_t i = 1; i < c.frameStarts.size(); ++i) EXPECT_EQ(c.period(i), 20ms) << "frame " << i;
}

TEST(FramePacerTest, AFrameLateByLessThanAStepIsAbsorbedByTheNext) {
    FakeClock c;
    c.frame(kStep, 1ms);
    c.frame(kStep, 30ms);  // ends 10 ms after the next moment
    c.frame(kStep, 1ms);   // starts at once
    c.frame(kStep, 1ms);   // back on the grid
    EXPECT_EQ(c.period(2), 30ms);
    EXPECT_EQ(c.period(3), 10ms);
    EXPECT_EQ(c.frameStarts[3] - c.frameStarts[0], 60ms);
}

TEST(FramePacerTest, FramesMissedByMoreThanAStepAreDroppedNotRunBackToBack) {
    FakeClock c;
    c.frame(kStep, 1ms);
    c.frame(kStep, 75ms);  // the next moments at 40 and 60 ms are missed
    c.frame(kStep, 1ms);   // starts at once and restarts pacing
    c.frame(kStep, 1ms);
    EXPECT_EQ(c.period(2), 75ms);
    EXPECT_EQ(c.period(3), 20ms);
}

TEST(FramePacerTest, NoStepMeansNoWaitAndAFreshStart) {
    FakeClock c;
    c.frame(0, 3ms);
    c.frame(0, 3ms);
    EXPECT_EQ(c.period(1), 3ms);
    c.frame(kStep, 50ms);  // pacing starts here
    c.frame(kStep, 1ms);
    EXPECT_EQ(c.period(3), 50ms);
}
