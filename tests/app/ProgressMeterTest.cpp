#include "app/ProgressMeter.h"

#include <gtest/gtest.h>

namespace {

using player::ProgressMeter;

TEST(ProgressMeterTest, TheSpeedIsRealFromTheFirstFrameWithBytesAndTheCountExcludesEarlierRuns) {
    ProgressMeter meter;
    const uint64_t earlier = 5000;  // bytes of transfers before this update
    // Idle for a second at 30 frames a second, then 1.5 s of update whose bytes land in bursts every 0.3 s.
    int frame = 0;
    for (; frame < 30; ++frame) meter.sample(frame / 30.0, earlier);
    EXPECT_EQ(meter.text(), "");
    uint64_t bytes = earlier;
    for (; frame < 75; ++frame) {
        if ((frame - 30) % 9 == 0) bytes += 300 * 1024;
        meter.sample(frame / 30.0, bytes);
        EXPECT_GT(meter.bytesPerSecond(), 100 * 1024) << "frame " << frame;
        EXPECT_EQ(meter.text().find(" 0 B/s"), std::string::npos) << meter.text();
    }
    EXPECT_EQ(meter.bytesDone(), 5u * 300 * 1024);
    // The rate is the last two seconds' (1.5 MB over 1.5 s + the frame before), not the idle second's.
    EXPECT_NEAR(meter.bytesPerSecond(), 5.0 * 300 * 1024 / (74 / 30.0 - 29 / 30.0), 1.0);
    EXPECT_EQ(meter.text(), "1.5 MB  1000.0 kB/s");
    // Long after the last byte the speed falls to what the window holds: nothing.
    meter.sample(10.0, bytes);
    EXPECT_EQ(meter.text(), "1.5 MB  0 B/s");
}

TEST(ProgressMeterTest, BytesReadInTheirUnit) {
    EXPECT_EQ(ProgressMeter::formatBytes(0), "0 B");
    EXPECT_EQ(ProgressMeter::formatBytes(1023), "1023 B");
    EXPECT_EQ(ProgressMeter::formatBytes(1536), "1.5 kB");
    EXPECT_EQ(ProgressMeter::formatBytes(3.5 * 1024 * 1024), "3.5 MB");
    EXPECT_EQ(ProgressMeter::formatBytes(2.25 * 1024 * 1024 * 1024), "2.25 GB");
}

}  // namespace
