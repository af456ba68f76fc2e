/*
 * Compresses each asset as it is added and assembles the whole bundle in memory on request.
 * Payloads wait in a map ordered by key; finishing walks it twice, once for the table and its
 * running offsets and once for the bytes, and the offsets hold because both walks go in the same
 * order. Finishing leaves the map as it was.
 */
#include "engine/assets/BundleWriter.h"

#include <cstring>
#include <stdexcept>

namespace engine {

BundleWriter::BundleWriter(std::string bundleName, bundle::Codec codec, int zstdLevel)
    : name_(std::move(bundleName)), codec_(codec), level_(zstdLevel) {}

bool BundleWriter::Add(const AssetKey& key, std::vector<uint8_t> raw, std::string& error) {
    if (key.name.empty() || key.type.empty() || key.name.size() > 0xffff || key.type.size() > 0xffff) {
        error = "asset name and type must be 1 to 65535 bytes";
        return false;
    }
    if (raw.size() > bundle::kMaxAssetSize) {
        error = "asset " + key.toString() + " is larger than a bundle may hold";
        return false;
    }
    if (assets_.count(key)) {
        error = "asset " + key.toString() + " is added twice";
        return false;
    }
    // compress may change the codec it is handed, so it gets a copy: later assets still start from
    // codec_, and the entry records the codec really used.
    bundle::Codec codec = codec_;
    auto stored = bundle::compress(raw, codec, level_);
    assets_.emplace(key, Stored{codec, raw.size(), std::move(stored)});
    return true;
}

std::vector<uint8_t> BundleWriter::Finish() const {
    bundle::Writer table;
    table.str(name_);
    uint64_t offset = 0;
    for (auto& [key, s] : assets_) {
        table.str(key.name);
        table.str(key.type);
        table.u8(static_cast<uint8_t>(s.codec));
        table.u64(offset);
        table.u64(s.bytes.size());
        table.u64(s.rawSize);
        // Two assets stored in 10 and 5 bytes get offsets 0 and 10; the final 15 is the payload
        // size in the header.
        offset += s.bytes.size();
    }
    bundle::Writer out;
    out.bytes({reinterpret_cast<const uint8_t*>(bundle::kMagic), sizeof bundle::kMagic});
    out.u32(bundle::kFormatVersion);
    out.u32(0);
    out.u32(static_cast<uint32_t>(assets_.size()));
    out.u32(static_cast<uint32_t>(table.data().size()));
    out.u64(offset);
    out.bytes(table.data());
    for (auto& [key, s] : assets_) out.bytes(s.bytes);
    return out.take();
}

}  // namespace engine
