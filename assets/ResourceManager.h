// Asset bundles for the hot-fix code: opens bundles of the data folder on
// demand together with everything the manifest says they depend on, keeps
// each open bundle once under its key (lower-case path + ".unity3d"), hands
// out assets by bundle and asset name, and closes bundles on request. Main
// thread only. Bundle files are read whole before they are opened. Does not
// count references or track the assets it handed out.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/MaterialDescription.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "util/BaseManager.h"

// Declared only: their JSON members would reach every includer.
namespace engine {
class ObjectTemplate;
class ShaderDescription;
using ObjectTemplatePtr = std::shared_ptr<ObjectTemplate>;
using ShaderDescriptionPtr = std::shared_ptr<ShaderDescription>;
}  // namespace engine

namespace GameWork {

// What a logged load failure was; code and tests branch on it, the log carries the text.
enum class LoadFailure {
    None,
    ManifestUnreadable,  // the manifest file cannot be read
    NoManifest,          // the file holds no bundle manifest
    EmptyName,           // a load named no bundle
    BundleUnreadable,    // a bundle or one of its dependencies cannot be opened
    DependencyCycle,     // a bundle's dependencies lead back to it
    NotABundle,          // a bundle's file holds no bundle
};

// Names: the members are the design's, except the shell's own isInitialized, LastFailure and the
// lower-case private helpers.
class ResourceManager : public BaseManager<ResourceManager> {
public:
    using Callback = std::function<void()>;
    template <class T>
    using List = std::optional<std::vector<std::shared_ptr<T>>>;  // none when the bundle cannot be opened

    // Reads the manifest bundle data folder + manifestName once; a second
    // call returns at once without calling initOK. A manifest that cannot be
    // read is logged, leaves the manager uninitialised and gives false (script
    // code gets an exception).
    bool Initialize(const std::string& manifestName, Callback initOK = {});
    bool isInitialized() const { return bInit; }
    // The cause of the last call's failure: the first failure it logged (None when it logged none).
    LoadFailure LastFailure() const { return lastFailure_; }
    std::vector<std::string> GetAllAssetBundles() const;

    engine::TexturePtr LoadTexture(const std::string& abName, const std::string& assetName);
    engine::SpritePtr LoadSprite(const std::string& abName, const std::string& assetName);
    engine::AudioClipPtr LoadAudio(const std::string& abName, const std::string& assetName);
    engine::ObjectTemplatePtr LoadPrefab(const std::string& abName, const std::string& assetName);
    engine::MaterialDescriptionPtr LoadMaterial(const std::string& abName, const std::string& assetName);
    engine::TextAssetPtr LoadTextAsset(const std::string& abName, const std::string& assetName);
    engine::ShaderDescriptionPtr LoadShader(const std::string& abName, const std::string& assetName);
    engine::SpriteAtlasPtr LoadAtlas(const std::string& abName, const std::string& assetName);

    List<engine::Texture> LoadTextures(const std::string& abName, const std::vector<std::string>& assetNames);
    List<engine::Sprite> LoadSprites(const std::string& abName, const std::vector<std::string>& assetNames);
    List<engine::AudioClip> LoadAudios(const std::string& abName, const std::vector<std::string>& assetNames);
    List<engine::ObjectTemplate> LoadPrefabs(const std::string& abName, const std::vector<std::string>& assetNames);
    List<engine::MaterialDescription> LoadMaterials(const std::string& abName,
                                                    const std::vector<std::string>& assetNames);
    List<engine::TextAsset> LoadTextAssets(const std::string& abName, const std::vector<std::string>& assetNames);

    template <class T>
    std::shared_ptr<T> LoadAsset(const std::string& abName, const std::string& assetName) {
        engine::AssetPtr a = loadAsset(abName, assetName, T::kAssetType);
        // The built-in decoders make exactly T: no dynamic cast for those.
        if (a && typeid(*a) == typeid(T)) return std::static_pointer_cast<T>(std::move(a));
        return std::dynamic_pointer_cast<T>(std::move(a));
    }
    // One entry per name, none where the bundle has no such asset.
    template <class T>
    List<T> LoadAssets(const std::string& abName, const std::vector<std::string>& assetNames) {
        auto raw = loadAssets(abName, assetNames, T::kAssetType);
        if (!raw) return std::nullopt;
        std::vector<std::shared_ptr<T>> out;
        out.reserve(raw->size());
        for (auto& a : *raw) out.push_back(std::dynamic_pointer_cast<T>(a));
        return out;
    }

    // Opens a bundle and its dependencies without loading an asset. The
    // extension is added unless the name ends in ".unity3d" (compared before
    // lower-casing), so "X.UNITY3D" becomes "x.unity3d.unity3d".
    engine::AssetBundlePtr PreloadBoundle(std::string abName);
    // Closes the bundle under exactly that key (not normalised).
    void UnloadAssetBundle(const std::string& abName, bool isThorough);
    // Closes every open bundle in key order; the manifest stays open.
    void UnloadAllBundle(bool isThorough);

    static void bindMembers(engine::ClassBinder<ResourceManager>& b);

private:
    std::optional<std::vector<engine::AssetPtr>> loadAssets(const std::string& abName,
                                                            const std::vector<std::string>& names,
                                                            std::string_view type);
    engine::AssetPtr loadAsset(const std::string& abName, const std::string& name, std::string_view type);
    // The bundle of a loader's name (normalised to its key), or none after
    // logging why.
    engine::AssetBundlePtr bundleFor(const std::string& abName);
    // The map's slot for the key (holding none for bytes that are no bundle),
    // or none when nothing was remembered. Slots stay put until their key is closed.
    const engine::AssetBundlePtr* LoadBundle(const std::string& abName);
    void CheckDependencies(const std::string& abName);

    engine::AssetBundleManifestPtr m_AssetBundleManifest;
    engine::AssetBundlePtr manifestBundle_;  // stays open for the run
    std::unordered_map<std::string, engine::AssetBundlePtr> m_LoadedAssetBundles;
    // Per key, from the manifest (which never changes once read): all
    // dependencies, whether they form a cycle, and the count of closes at the
    // time every dependency was last found open. While no bundle has been
    // closed since, the dependency check has nothing to do.
    struct DependencyInfo {
        std::vector<std::string> all;
        bool cycle = false;
        uint64_t allOpenAt = ~0ull;
    };
    std::unordered_map<std::string, DependencyInfo> dependencies_;
    uint64_t closes_ = 0;
    // Loader names as given, to their open bundle's slot; emptied whenever a
    // bundle closes, so a repeated load skips normalising and the dependency
    // check.
    std::unordered_map<std::string, const engine::AssetBundlePtr*> byName_;
    std::string key_;  // reused for normalising names, so a load allocates nothing for it
    bool bInit = false;
    LoadFailure lastFailure_ = LoadFailure::None;
    void noteFailure(LoadFailure kind) {
        if (lastFailure_ == LoadFailure::None) lastFailure_ = kind;
    }
};

}  // namespace GameWork
