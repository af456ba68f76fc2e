// An open bundle: a table of named, typed assets over bytes already in
// memory (the caller reads the file). Assets are decoded on first load and
// cached, so loading twice hands out the same asset until it is destroyed.
// Opening checks the whole container; a bad payload surfaces when that asset
// is loaded. Both give none with the reason in the log (and in error). Main
// thread only. Does not read files or resolve dependencies: the caller opens
// a bundle's dependencies first (AssetBundleManifest).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/AssetKey.h"
#include "engine/assets/BundleFormat.h"
#include "engine/reflect/ClassDB.h"

namespace engine {

class AssetBundle : public Object {
public:
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // Opens a bundle from its bytes; none (and the reason) when they are not
    // a bundle or a bundle of that name is already open.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes, std::string* error = nullptr);
    // The open bundle of that name, or none.
    static std::shared_ptr<AssetBundle> FindLoaded(const std::string& name);
    static std::vector<std::string> GetAllLoadedAssetBundleNames();

    // The bundle's own name (its key, written by the packer), also its object name.
    const std::string& name() const { return name_; }
    static void bindMembers(ClassBinder<AssetBundle>& b);
    bool isUnloaded() const { return unloaded_; }
    bool Contains(const std::string& assetName) const;
    std::vector<AssetKey> GetAllAssetKeys() const;
    // Asset names, sorted, each once.
    std::vector<std::string> GetAllAssetNames() const;

    // The asset of that name and type; an empty type takes the first asset
    // of that name. None when there is no such asset (silently) or it cannot
    // be decoded (logged).
    AssetPtr LoadAsset(const AssetKey& key);
    AssetPtr LoadAsset(std::string_view assetName, std::string_view type) { return load(assetName, type); }
    template <class T>
    std::shared_ptr<T> LoadAsset(std::string_view assetName) {
        AssetPtr a = load(assetName, T::kAssetType);
        // The built-in decoders make exactly T; a registered one may make a subclass.
        if (a && typeid(*a) == typeid(T)) return std::static_pointer_cast<T>(std::move(a));
        return std::dynamic_pointer_cast<T>(std::move(a));
    }
    // Every asset of that type (all when type is empty), in table order.
    std::vector<AssetPtr> LoadAllAssets(const std::string& type = "");

    // Closes the bundle. With unloadAllLoadedObjects every asset loaded from
    // it is destroyed (handles read as none); without, they stay usable.
    void Unload(bool unloadAllLoadedObjects);

    // Decoders for asset types the engine layer does not decode itself
    // ("AudioClip") or that a later layer turns into its own object
    // ("Material" for the renderer). A registered decoder replaces the built-in one.
    using Decoder = std::function<AssetPtr(AssetBundle& bundle, const std::string& name, std::vector<uint8_t> raw,
                                           std::string& error)>;
    static void RegisterDecoder(const std::string& type, Decoder decoder);

    const bundle::Table& table() const { return table_; }

private:
    AssetBundle() = default;
    AssetPtr load(std::string_view assetName, std::string_view type);
    AssetPtr decode(const bundle::TableEntry& entry, std::span<const uint8_t> raw, std::string& error);
    AssetPtr failLoad(const bundle::TableEntry& entry, const std::string& reason);

    std::vector<uint8_t> bytes_;
    bundle::Table table_;
    std::string name_;
    std::unordered_map<std::string_view, uint32_t> firstOfName_;  // table index of each name's first entry
    std::vector<AssetPtr> cache_;                                 // by table index
    std::vector<char> loading_;                                   // by table index: guards self-referencing payloads
    size_t depth_ = 0;                                            // nesting of loads (a sprite loads its texture)
    bool unloaded_ = false;
    bool registered_ = false;
};

using AssetBundlePtr = std::shared_ptr<AssetBundle>;

}  // namespace engine
