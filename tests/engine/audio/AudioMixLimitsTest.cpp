// A frame of any length is mixed in fixed-size pieces, and the WAV of the
// mix stops at what a RIFF file can hold.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavWriter.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

long peakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

class AudioMixLimitsTest : public testsupport::EngineTest {};

TEST_F(AudioMixLimitsTest, AVeryLongFrameIsMixedWithoutAFrameSizedBuffer) {
    // 20 minutes in one step: 115 million samples, 460 MB as one float buffer.
    startEngine({.step = 1200});
    engine().audio();
    const long before = peakRssMb();
    frames(1);
    EXPECT_EQ(engine().audio().renderedFrames(), int64_t(1200) * 48000);
    EXPECT_LT(peakRssMb() - before, 64) << "the mix grew with the step";
}

TEST_F(AudioMixLimitsTest, TheWavStopsAtItsCapWithWholeFramesAndAPlayableHeader) {
    const std::string path = (dir_ / "capped.wav").string();
    WavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.open(path, 2, 48000, error, 1002)) << error;
    std::vector<float> samples(200, 0.25f);  // 100 frames, 400 bytes
    wav.write(samples);
    wav.write(samples);
    EXPECT_FALSE(wav.full());
    wav.write(samples);  // room for 50 of its frames
    EXPECT_TRUE(wav.full());
    wav.write(samples);
    EXPECT_EQ(wav.framesWritten(), 250);
    wav.close();
    const audiotest::Mix mix = audiotest::readWav(path);
    EXPECT_EQ(mix.rate, 48000);
    EXPECT_EQ(mix.samples.size(), 500u);
}

}  // namespace
