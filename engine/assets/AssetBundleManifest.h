// The dependency manifest of a set of bundles: every bundle key and the
// direct dependencies of each. All dependencies of a key come in a stable
// order, dependencies of a dependency before it (post-order over the sorted
// direct lists). A cycle never makes a query loop; FindCycle names it.
// Stored in the manifest bundle under kManifestName.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AssetBundleManifest : public Asset {
public:
    static constexpr const char* kAssetType = "AssetBundleManifest";
    static constexpr const char* kManifestName = "AssetBundleManifest";
    const char* assetType() const override { return kAssetType; }

    // Bundle keys and their direct dependencies (keys as well). Keys are
    // sorted; unknown dependency keys are dropped.
    void setBundles(std::vector<std::pair<std::string, std::vector<std::string>>> bundles);

    std::vector<std::string> GetAllAssetBundles() const { return keys_; }
    std::vector<std::string> GetDirectDependencies(const std::string& key) const;
    std::vector<std::string> GetAllDependencies(const std::string& key) const;
    // The first cycle reachable from key, as a path that starts and ends with
    // the same key ("a", "b", "a"); empty when there is none.
    std::vector<std::string> FindCycle(const std::string& key) const;

    std::vector<uint8_t> Encode() const;
    static std::shared_ptr<AssetBundleManifest> Decode(std::span<const uint8_t> payload, std::string& error);

private:
    long indexOf(const std::string& key) const;
    std::vector<std::string> keys_;
    std::vector<std::vector<uint32_t>> deps_;  // sorted indices into keys_
};

using AssetBundleManifestPtr = std::shared_ptr<AssetBundleManifest>;

}  // namespace engine
