// Fuzz target: arbitrary bytes as a bundle's audio clip, decoded as the
// bundle's "AudioClip" decoder does (libsndfile from memory, samples capped
// by the asset cap). Any input must give a clip or none with a reason.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/assets/AssetLimits.h"
#include "engine/assets/AudioClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    engine::AudioClip::Decode("fuzz", std::span<const uint8_t>(data, size), &error,
                              int64_t(engine::AssetLimits::maxAssetBytes() / sizeof(float)));
    return 0;
}
