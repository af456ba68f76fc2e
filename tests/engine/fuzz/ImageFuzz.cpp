// Fuzz target: arbitrary bytes as a bundle's texture payload and as an
// encoded image, decoded as the engine does for bundles (PNG or JPEG under
// the asset cap, or raw RGBA8 pixels). Any input must give a texture or
// none with a reason, never a crash, a leak or memory past the cap.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/assets/AssetLimits.h"
#include "engine/assets/AssetPayload.h"
#include "engine/assets/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    if (auto record = engine::bundle::decodeTexture(bytes, error)) engine::bundle::makeTexture(*record, "fuzz", error);
    engine::ImageCodec::Decode(bytes, &error, engine::AssetLimits::maxAssetBytes());
    return 0;
}
