// The memory cap of one asset from outside (a bundle served by the update
// server): what a payload decompresses to, the pixels of an image, the
// samples of a clip and the parsed form of scene data are each checked
// against it before that memory is taken. The player sets it from the
// "max_asset_bytes" setting; the default suits a phone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class AssetLimits {
public:
    static constexpr uint64_t kDefaultMaxAssetBytes = 64ull << 20;
    static constexpr uint64_t kSmallestMaxAssetBytes = 1ull << 20;
    static constexpr uint64_t kLargestMaxAssetBytes = 512ull << 20;  // the bundle format's own cap
    // What one parsed JSON value and one built scene object or component
    // take, roughly: the estimate scene data is charged with.
    static constexpr uint64_t kJsonValueBytes = 64;
    static constexpr uint64_t kScenePartBytes = 1024;

    static uint64_t maxAssetBytes();
    // Clamped to the range above.
    static void setMaxAssetBytes(uint64_t bytes);

    // "N bytes, more than max_asset_bytes (M)" for a reason text.
    static std::string overCap(uint64_t bytes);
    // Counts the values of a JSON text without building it; false with the
    // reason when the parsed form would pass the cap (or the text is not
    // JSON). what names the asset kind in the reason.
    static bool checkJson(std::string_view text, const char* what, std::string& error);
};

}  // namespace engine
