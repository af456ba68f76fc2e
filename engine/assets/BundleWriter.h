// Writes a bundle: assets are added by (name, type) with their raw payload,
// compressed per asset (kept as they are when compression does not shrink
// them), and laid out sorted by key so the output is the same for the same
// input. Used by norhaven-pack and by tests that need bundles.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/assets/AssetKey.h"
#include "engine/assets/BundleFormat.h"

namespace engine {

class BundleWriter {
public:
    explicit BundleWriter(std::string bundleName, bundle::Codec codec = bundle::Codec::Lz4, int zstdLevel = 3);

    // False (with the reason) for an empty or over-long name or type, or a
    // key added before.
    bool Add(const AssetKey& key, std::vector<uint8_t> raw, std::string& error);
    bool Contains(const AssetKey& key) const { return assets_.count(key) != 0; }
    size_t size() const { return assets_.size(); }
    // The bundle's bytes.
    std::vector<uint8_t> Finish() const;

private:
    struct Stored {
        bundle::Codec codec;
        uint64_t rawSize;
        std::vector<uint8_t> bytes;
    };
    std::string name_;
    bundle::Codec codec_;
    int level_;
    std::map<AssetKey, Stored> assets_;
};

}  // namespace engine
