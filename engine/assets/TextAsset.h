// A text asset: bytes as they were packed, readable as UTF-8 text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class TextAsset : public Asset {
public:
    static constexpr const char* kAssetType = "TextAsset";
    explicit TextAsset(std::vector<uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}
    const char* assetType() const override { return kAssetType; }

    const std::vector<uint8_t>& bytes() const { return bytes_; }
    std::string text() const { return {bytes_.begin(), bytes_.end()}; }

private:
    std::vector<uint8_t> bytes_;
};

using TextAssetPtr = std::shared_ptr<TextAsset>;

}  // namespace engine
