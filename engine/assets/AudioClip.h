// A sound as PCM: interleaved float samples in -1..1 with a channel count
// and a sample rate. Decoded with libsndfile from bytes already in memory
// (WAV and Ogg Vorbis; bundles hand over their payloads this way) or built
// from samples. The mixer (engine/audio) uploads it when first played; the
// clip itself knows nothing of playback.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AudioClip : public Asset, public std::enable_shared_from_this<AudioClip> {
public:
    static constexpr int MaxChannels = 2;
    static constexpr int MaxFrequency = 384000;
    // A decoded clip holds at most this many samples (all channels): about 23 minutes of 48 kHz stereo.
    static constexpr int64_t MaxSamples = int64_t(1) << 27;

    static constexpr const char* kAssetType = "AudioClip";
    const char* assetType() const override { return kAssetType; }

    // A silent clip of lengthSamples frames; none (with an error logged) for sizes out of range.
    static std::shared_ptr<AudioClip> Create(const std::string& name, int lengthSamples, int channels, int frequency);
    // WAV or Ogg Vorbis bytes; none when they are not a clip we can play, with
    // the reason in *error (nothing is logged: the caller owns the message).
    // At most maxSamples samples (all channels) are decoded; a longer clip is refused.
    static std::shared_ptr<AudioClip> Decode(const std::string& name, std::span<const uint8_t> bytes,
                                             std::string* error = nullptr, int64_t maxSamples = MaxSamples);

    float length() const { return frequency_ > 0 ? static_cast<float>(samples()) / frequency_ : 0.0f; }
    // Frames per channel.
    int samples() const { return channels_ > 0 ? static_cast<int>(data_.size() / channels_) : 0; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    const std::vector<float>& data() const { return data_; }
    // Overwrites samples from frame offsetSamples on; false when they do not fit.
    bool SetData(std::span<const float> samples, int offsetSamples);
    // Changes with every SetData, so the mixer knows to upload again.
    uint64_t version() const { return version_; }

private:
    AudioClip() = default;
    std::vector<float> data_;
    int channels_ = 0;
    int frequency_ = 0;
    uint64_t version_ = 0;
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

}  // namespace engine
