/*
 * Writes float samples and then 16-bit ones through one open writer, and reads the file back with
 * libsndfile both before and after closing, so that conversion and header are judged by an
 * independent reader.
 */
#include "engine/audio/WavWriter.h"

#include <sndfile.h>

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/EngineFixture.h"

namespace {

std::vector<int16_t> readShorts(const std::string& path, SF_INFO& info) {
    info = {};
    SNDFILE* sf = sf_open(path.c_str(), SFM_READ, &info);
    if (!sf) return {};
    std::vector<int16_t> out(size_t(info.frames) * info.channels);
    sf_readf_short(sf, out.data(), info.frames);
    sf_close(sf);
    return out;
}

TEST(WavWriterTest, SamplesAreClampedAndRoundedAndReadableBeforeClose) {
    testsupport::TempDir dir;
    const std::string path = (dir / "out.wav").string();
    engine::WavWriter wav;
    std::string error;
    ASSERT_TRUE(wav.open(path, 2, 48000, error)) << error;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Full scale is 32767 on both sides, so -1 gives -32767 and not -32768. 0.25 * 32767 = 8191.75
    // rounds to 8192, half a step rounds away from zero to 1 or -1, and NaN becomes 0.
    const std::vector<float> samples{0.0f, 1.0f, -1.0f, 2.0f, -7.0f, nan, 0.25f, -0.25f, 0.5f / 32767, -0.5f / 32767};
    wav.write(samples);
    const std::vector<int16_t> pcm{123, -4567};
    wav.writePcm16(pcm);
    // Ten floats and two shorts in two channels make 12 / 2 = 6 frames.
    EXPECT_EQ(wav.framesWritten(), 6);

    // Still open: the header already covers every frame written, as after a crash.
    SF_INFO info;
    const std::vector<int16_t> early = readShorts(path, info);
    EXPECT_EQ(info.frames, 6);
    wav.close();
    EXPECT_TRUE(wav.ok());
    const std::vector<int16_t> read = readShorts(path, info);
    EXPECT_EQ(early, read);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    EXPECT_EQ(read, (std::vector<int16_t>{0, 32767, -32767, 32767, -32767, 0, 8192, -8192, 1, -1, 123, -4567}));

    EXPECT_FALSE(wav.open((dir / "no/such/folder/x.wav").string(), 2, 48000, error));
    EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
}

}  // namespace
