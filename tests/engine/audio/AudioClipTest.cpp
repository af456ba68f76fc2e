/*
 * Checks that sound bytes become clips with the right format, length and samples, and that
 * unusable bytes are refused with a reason. Sounds are encoded in memory, decoded either directly
 * or through an asset bundle, and compared with their source. The last test builds clips from raw
 * sizes and writes samples into them, which covers the range checks of both steps.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleWriter.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Steps of 1/128 from -100/128 up to 99/128, repeating every 200 samples. Each step equals 256
// units of 16-bit sound, so the values survive a PCM16 round trip and stay below full scale.
std::vector<float> ramp(int frames, int channels) {
    std::vector<float> s(size_t(frames) * channels);
    for (size_t i = 0; i < s.size(); ++i) s[i] = float(int(i % 200) - 100) / 128.0f;
    return s;
}

TEST(AudioClipTest, DecodesWavAndOggVorbisFromMemory) {
    struct Case {
        const char* what;
        int format, channels, rate, frames;
        // Largest allowed error per sample: one 16-bit step for PCM16, none for float. A negative
        // value marks a lossy format, which is fed a tone instead of the ramp and judged by
        // loudness alone.
        float tolerance;
    };
    for (const Case& c : {Case{"wav pcm16 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 4410, 1.0f / 32768},
                          Case{"wav float mono", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 22050, 1000, 0},
                          Case{"ogg vorbis mono", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 48000, 48000, -1}}) {
        SCOPED_TRACE(c.what);
        const auto samples = c.tolerance >= 0 ? ramp(c.frames, c.channels) : audiotest::tone(1.0f)->data();
        const auto bytes = audiotest::encode(samples, c.channels, c.rate, c.format);
        ASSERT_FALSE(bytes.empty());
        std::string error;
        auto clip = AudioClip::Decode("sfx", bytes, &error);
        ASSERT_NE(clip, nullptr) << error;
        EXPECT_STREQ(clip->assetType(), "AudioClip");
        EXPECT_EQ(clip->name(), "sfx");
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_FLOAT_EQ(clip->length(), float(c.frames) / c.rate);
        if (c.tolerance >= 0) {
            for (size_t i = 0; i < samples.size(); ++i)
                ASSERT_NEAR(clip->data()[i], samples[i], c.tolerance + 1e-6f) << "sample " << i;
        } else {
            // Lossy: the decoded tone keeps its loudness (0.5 / sqrt 2).
            double sum = 0;
            for (float s : clip->data()) sum += double(s) * s;
            EXPECT_NEAR(std::sqrt(sum / clip->data().size()), 0.3536, 0.01);
        }
    }
}

TEST(AudioClipTest, RefusesBytesThatAreNotAPlayableClipWithAReason) {
    const auto wav = audiotest::encode(ramp(100, 1), 1, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    // The header of this WAV takes 44 bytes. Twenty bytes cut it short, while the 44 kept in
    // headerOnly leave a complete header with no samples behind it.
    std::vector<uint8_t> truncatedHeader(wav.begin(), wav.begin() + 20);
    std::vector<uint8_t> garbage(300);
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    const auto sixChannels = audiotest::encode(ramp(100, 6), 6, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::vector<uint8_t> headerOnly(wav.begin(), wav.begin() + 44);
    const auto aiff = audiotest::encode(ramp(100, 1), 1, 8000, SF_FORMAT_AIFF | SF_FORMAT_PCM_16);
    const auto flac = audiotest::encode(ramp(100, 1), 1, 8000, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::vector<uint8_t> mp3 = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0, 0xff, 0xfb, 0x90, 0x64};
    mp3.resize(2048, 0);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    for (const Case& c :
         {Case{"empty", {}, "no bytes"}, Case{"garbage", garbage, "not a WAV or Ogg Vorbis sound"},
          Case{"truncated header", truncatedHeader, "not a WAV or Ogg Vorbis sound"},
          Case{"six channels", sixChannels, "6 channels; only mono and stereo clips play"},
          Case{"no samples", headerOnly, "holds no samples"}, Case{"AIFF", aiff, "not a WAV or Ogg Vorbis sound"},
          Case{"FLAC", flac, "not a WAV or Ogg Vorbis sound"}, Case{"MP3", mp3, "not a WAV or Ogg Vorbis sound"}}) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(AudioClip::Decode("bad", c.bytes, &error), nullptr);
        EXPECT_NE(error.find("audio clip 'bad': "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Cut anywhere inside the samples: a shorter clip, never past the bytes.
    for (size_t cut = 45; cut < wav.size(); cut += 37) {
        auto clip = AudioClip::Decode("cut", std::span(wav).first(cut));
        if (clip) {
            EXPECT_LE(clip->samples(), int(cut - 44) / 2 + 1);
        }
    }
}

TEST(AudioClipTest, BundlesDecodeTheirClipsThroughIt) {
    LogCapture log;
    BundleWriter w("sound", bundle::Codec::Zstd);
    std::string e;
    ASSERT_TRUE(
        w.Add({"bgm", "AudioClip"}, audiotest::encode(ramp(800, 2), 2, 8000, SF_FORMAT_WAV | SF_FORMAT_PCM_16), e));
    // The writer accepts these bytes without decoding them, so the failure shows only when the
    // asset is loaded.
    ASSERT_TRUE(w.Add({"broken", "AudioClip"}, std::vector<uint8_t>(64, 7), e));
    auto b = AssetBundle::LoadFromMemory(w.Finish());
    ASSERT_NE(b, nullptr);
    auto clip = b->LoadAsset<AudioClip>("bgm");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "bgm");
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), 800);
    EXPECT_FLOAT_EQ(clip->length(), 0.1f);
    EXPECT_EQ(b->LoadAsset<AudioClip>("broken"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "not a WAV or Ogg Vorbis sound"));
    b->Unload(false);
}

TEST(AudioClipTest, CreateAndSetDataCheckTheirSizes) {
    LogCapture log;
    EXPECT_EQ(AudioClip::Create("x", 0, 1, 44100), nullptr);
    EXPECT_EQ(AudioClip::Create("x", 10, 3, 44100), nullptr);
    EXPECT_EQ(AudioClip::Create("x", 10, 1, 0), nullptr);
    // Zero frames, three channels and a zero rate each have to log their own refusal.
    EXPECT_EQ(log.count(LogLevel::Error, "is out of range"), 3u);
    auto clip = AudioClip::Create("x", 10, 2, 1000);
    ASSERT_NE(clip, nullptr);
    // Length counts frames, not single samples: 10 frames at 1000 per second last 0.01 s, although
    // the stereo clip stores 20 floats.
    EXPECT_FLOAT_EQ(clip->length(), 0.01f);
    const uint64_t v = clip->version();
    std::vector<float> four(4, 0.5f);
    // The offset is in frames. Four floats are two stereo frames, so offset 8 fills floats 16 to
    // 19, exactly up to the end. Offset 9 would need an eleventh frame.
    EXPECT_TRUE(clip->SetData(four, 8));
    EXPECT_GT(clip->version(), v);
    EXPECT_EQ(clip->data()[16], 0.5f);
    EXPECT_FALSE(clip->SetData(four, 9)) << "past the end";
    // Three floats can't be split into stereo pairs.
    EXPECT_FALSE(clip->SetData(std::vector<float>(3), 0)) << "not whole frames";
    EXPECT_FALSE(clip->SetData(four, -1));
}

}  // namespace
