/*
 * Opens asset bundles from the data folder on demand, dependencies first, and loads assets out of
 * them. Initialize has to read the manifest before anything else, since CheckDependencies throws
 * without it and no bundle opens. bundleFor turns a caller's name into a key, LoadBundle has
 * CheckDependencies open what the key depends on and then reads the file itself. Open bundles,
 * dependency lists and already resolved names are cached; the unload methods raise closes_ and
 * empty the name cache, which makes the next load check its dependencies again.
 */
#include "assets/ResourceManager.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ShaderDescription.h"
#include "engine/codec/CaseMapping.h"
#include "engine/platform/Log.h"
#include "util/Util.h"

namespace GameWork {

namespace {
constexpr const char* kExtension = ".unity3d";

// The size test comes first because the subtraction is unsigned: for a one-letter name and an
// eight-letter suffix, 1 - 8 would wrap to a huge position.
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
// The whole file, or an exception naming it.
std::vector<uint8_t> readWhole(const std::string& path) {
    // Opened at the end, so that tellg gives the file's size; the read then starts again from the
    // beginning.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw std::runtime_error("cannot open " + path);
    const std::streamoff size = in.tellg();
    if (size < 0) throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) throw std::runtime_error("cannot read " + path);
    return bytes;
}
}  // namespace

bool ResourceManager::Initialize(const std::string& manifestName, Callback initOK) {
    // A repeated call succeeds without reading the file or calling initOK, even if it names
    // another manifest. A failed call leaves bInit false, so Initialize can be tried again.
    if (bInit) return true;
    lastFailure_ = LoadFailure::None;
    const std::string path = Util::DataPath() + manifestName;
    std::vector<uint8_t> bytes;
    try {
        bytes = readWhole(path);
    } catch (const std::exception& e) {
        noteFailure(LoadFailure::ManifestUnreadable);
        engine::Log::error(std::string("ResourceManager.Initialize: ") + e.what());
        return false;
    }
    auto bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes));
    auto manifest =
        bundle ? bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::kManifestName) : nullptr;
    if (!manifest) {
        noteFailure(LoadFailure::NoManifest);
        engine::Log::error("ResourceManager.Initialize: " + path + " holds no bundle manifest");
        // The file was a bundle but not a manifest bundle; it is closed here because nothing keeps
        // it after the return.
        if (bundle) bundle->Unload(true);
        return false;
    }
    // Kept in its own member and not among the loaded bundles, so UnloadAllBundle does not close
    // it and dependencies can still be looked up afterwards.
    manifestBundle_ = std::move(bundle);
    m_AssetBundleManifest = std::move(manifest);
    bInit = true;
    // Called last, when the manifest is in place, so the callback can already load bundles.
    if (initOK) initOK();
    return true;
}

std::vector<std::string> ResourceManager::GetAllAssetBundles() const {
    return m_AssetBundleManifest ? m_AssetBundleManifest->GetAllAssetBundles() : std::vector<std::string>{};
}

// Finds or opens the bundle for a name as the caller wrote it: "UI/Main" becomes the key
// "ui/main.unity3d". Returns null when the name is empty, the file cannot be read, a dependency
// cycle is found or the bytes are no bundle.
engine::AssetBundlePtr ResourceManager::bundleFor(const std::string& abName) {
    // A name seen since the last close: its bundle and all its dependencies
    // are still open, so nothing needs normalising or checking.
    lastFailure_ = LoadFailure::None;
    // The stored pointer leads into m_LoadedAssetBundles, so whoever erases entries there must
    // also empty byName_.
    if (auto hit = byName_.find(abName); hit != byName_.end()) return *hit->second;
    engine::toLowerInvariant(abName, key_);
    // Tested before the extension is added; afterwards an empty name would be the key ".unity3d"
    // and no longer look empty.
    if (key_.empty()) {
        noteFailure(LoadFailure::EmptyName);
        engine::Log::error("加载资源失败！abName为空");
        return nullptr;
    }
    // The key is lower case by now, so "Main.UNITY3D" is recognised and does not get a second
    // extension.
    if (!endsWith(key_, kExtension)) key_ += kExtension;
    // Nothing below normalises a name again before the key is last used.
    // Held while assets load: a listener called from there may close bundles.
    const engine::AssetBundlePtr* slot = LoadBundle(key_);
    // A null slot means the load failed; a slot holding null means the file was read but is no
    // bundle. Both end as a failure here.
    engine::AssetBundlePtr bundle = slot ? *slot : nullptr;
    if (!bundle) {
        noteFailure(LoadFailure::NotABundle);
        engine::Log::error("加载资源失败！abName:" + key_);
        return nullptr;
    }
    // Remembered only once every dependency was found open: a failed one is
    // tried again by the next load.
    if (auto deps = dependencies_.find(key_); deps != dependencies_.end() && deps->second.allOpenAt == closes_)
        byName_.emplace(abName, slot);
    return bundle;
}

// The result keeps the order of names, one entry for each, duplicates included. No value at all
// means the bundle could not be opened, which differs from a list with null entries for assets it
// lacks. An empty list of names still opens the bundle.
std::optional<std::vector<engine::AssetPtr>> ResourceManager::loadAssets(const std::string& abName,
                                                                         const std::vector<std::string>& names,
                                                                         std::string_view type) {
    engine::AssetBundlePtr bundle = bundleFor(abName);
    if (!bundle) return std::nullopt;
    std::vector<engine::AssetPtr> out;
    out.reserve(names.size());
    for (auto& name : names) out.push_back(bundle->LoadAsset(name, type));
    return out;
}

engine::AssetPtr ResourceManager::loadAsset(const std::string& abName, const std::string& name, std::string_view type) {
    engine::AssetBundlePtr bundle = bundleFor(abName);
    return bundle ? bundle->LoadAsset(name, type) : nullptr;
}

// Goes to LoadBundle without using or filling byName_, so the first later load by name still
// passes through the full path in bundleFor, where it finds the bundle already open.
engine::AssetBundlePtr ResourceManager::PreloadBoundle(std::string abName) {
    lastFailure_ = LoadFailure::None;
    if (!endsWith(abName, kExtension)) abName += kExtension;
    const engine::AssetBundlePtr* slot = LoadBundle(engine::toLowerInvariant(abName));
    return slot ? *slot : nullptr;
}

// Takes a finished key, lower case and with its extension. What CheckDependencies or the file read
// throws is caught and logged here, so callers see a null pointer instead of an exception. The
// returned pointer is to the cache slot and holds only until that entry is erased.
const engine::AssetBundlePtr* ResourceManager::LoadBundle(const std::string& abName) {
    try {
        // Done even when the bundle itself is open, since one of its dependencies may have been
        // closed in the meantime.
        CheckDependencies(abName);
        if (auto it = m_LoadedAssetBundles.find(abName); it != m_LoadedAssetBundles.end()) return &it->second;
        // Read before the slot is created: a file that cannot be read leaves no entry behind, and
        // the next load tries it again.
        auto bytes = readWhole(Util::DataPath() + abName);
        // Remembered even when the bytes are no bundle, so they are not read again.
        auto& slot = m_LoadedAssetBundles[abName];
        slot = engine::AssetBundle::LoadFromMemory(std::move(bytes));
        return &slot;
    } catch (const std::exception&) {
        noteFailure(LoadFailure::BundleUnreadable);
        engine::Log::error("加载了错误的依赖abName:" + abName);
        return nullptr;
    }
}

// Opens every dependency of abName that is not yet open, through LoadBundle and so recursively. A
// missing manifest or a cycle throws and stops the load; a dependency that fails to open does not,
// and the bundle is loaded without it. The dependency list is asked of the manifest once per key
// and then kept.
void ResourceManager::CheckDependencies(const std::string& abName) {
    if (!m_AssetBundleManifest) throw std::runtime_error("no manifest");
    auto found = dependencies_.find(abName);
    if (found == dependencies_.end()) {
        DependencyInfo info;
        // A cycle would make the dependency loads below recurse without end.
        const auto cycle = m_AssetBundleManifest->FindCycle(abName);
        info.cycle = !cycle.empty();
        if (info.cycle) {
            std::string shown;
            for (auto& key : cycle) shown += (shown.empty() ? "" : " -> ") + key;
            noteFailure(LoadFailure::DependencyCycle);
            engine::Log::error("ResourceManager: the dependencies of " + abName + " form a cycle (" + shown +
                               "); not loading it");
        } else {
            info.all = m_AssetBundleManifest->GetAllDependencies(abName);
        }
        // Stored for a cycle as well, so later loads of this key fail at the throw below without
        // searching for the cycle or describing it again.
        found = dependencies_.emplace(abName, std::move(info)).first;
    }
    if (found->second.cycle) throw std::runtime_error("dependency cycle");
    // Equal counters mean that no bundle was closed since all dependencies were last found open,
    // so the walk can be skipped.
    if (found->second.allOpenAt == closes_) return;
    bool allOpen = true;
    // Copied: loading a dependency may add entries and move this one.
    const std::vector<std::string> all = found->second.all;
    // A dependency whose file was read but is no bundle has a slot too, so it counts as dealt with
    // and does not keep allOpen false.
    for (auto& dependency : all)
        if (!m_LoadedAssetBundles.count(dependency) && !LoadBundle(dependency))
            allOpen = false;  // failed and not remembered: the next check tries again
    // Looked up anew, because the nested loads may have moved the entry found earlier. With
    // closes_ at 3 this stores 3; the next unload makes it 4, the two differ, and the dependencies
    // are walked again.
    if (allOpen) dependencies_[abName].allOpenAt = closes_;
}

// The key must be spelled as it is stored: for a bundle opened as "Main" that is "main.unity3d",
// and any other spelling does nothing. Bundles that depend on this one stay open.
void ResourceManager::UnloadAssetBundle(const std::string& abName, bool isThorough) {
    auto it = m_LoadedAssetBundles.find(abName);
    if (it == m_LoadedAssetBundles.end()) return;
    // The slot is null for a file that was no bundle. Erasing it makes the next load read the file
    // again.
    if (it->second) it->second->Unload(isThorough);
    m_LoadedAssetBundles.erase(it);
    ++closes_;
    // Emptied completely and not just for this key: other names may lead to bundles that depend on
    // the closed one, and the shortcut in bundleFor would skip reopening it.
    byName_.clear();
}

void ResourceManager::UnloadAllBundle(bool isThorough) {
    std::vector<std::string> keys;
    for (auto& [key, bundle] : m_LoadedAssetBundles) keys.push_back(key);
    // Sorted so that bundles close in key order, whatever order the container gives.
    std::sort(keys.begin(), keys.end());
    for (auto& key : keys)
        if (auto& bundle = m_LoadedAssetBundles[key]) bundle->Unload(isThorough);
    // Cleared only after each bundle was unloaded; the counter and the name cache then follow as
    // for a single unload, since every slot pointer in byName_ is now stale.
    m_LoadedAssetBundles.clear();
    ++closes_;
    byName_.clear();
}

// These loaders fix the asset type of the LoadAsset template, which gives bindMembers one plain
// member function per type to bind. A new asset type needs its loader here and its binding below.
engine::TexturePtr ResourceManager::LoadTexture(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::Texture>(ab, name);
}
engine::SpritePtr ResourceManager::LoadSprite(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::Sprite>(ab, name);
}
engine::AudioClipPtr ResourceManager::LoadAudio(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::AudioClip>(ab, name);
}
engine::ObjectTemplatePtr ResourceManager::LoadPrefab(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::ObjectTemplate>(ab, name);
}
engine::MaterialDescriptionPtr ResourceManager::LoadMaterial(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::MaterialDescription>(ab, name);
}
engine::TextAssetPtr ResourceManager::LoadTextAsset(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::TextAsset>(ab, name);
}
engine::ShaderDescriptionPtr ResourceManager::LoadShader(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::ShaderDescription>(ab, name);
}
engine::SpriteAtlasPtr ResourceManager::LoadAtlas(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::SpriteAtlas>(ab, name);
}

// The list forms do the same for LoadAssets, with one bundle and several asset names per call.
ResourceManager::List<engine::Texture> ResourceManager::LoadTextures(const std::string& ab,
                                                                     const std::vector<std::string>& names) {
    return LoadAssets<engine::Texture>(ab, names);
}
ResourceManager::List<engine::Sprite> ResourceManager::LoadSprites(const std::string& ab,
                                                                   const std::vector<std::string>& names) {
    return LoadAssets<engine::Sprite>(ab, names);
}
ResourceManager::List<engine::AudioClip> ResourceManager::LoadAudios(const std::string& ab,
                                                                     const std::vector<std::string>& names) {
    return LoadAssets<engine::AudioClip>(ab, names);
}
ResourceManager::List<engine::ObjectTemplate> ResourceManager::LoadPrefabs(const std::string& ab,
                                                                           const std::vector<std::string>& names) {
    return LoadAssets<engine::ObjectTemplate>(ab, names);
}
ResourceManager::List<engine::MaterialDescription> ResourceManager::LoadMaterials(
    const std::string& ab, const std::vector<std::string>& names) {
    return LoadAssets<engine::MaterialDescription>(ab, names);
}
ResourceManager::List<engine::TextAsset> ResourceManager::LoadTextAssets(const std::string& ab,
                                                                         const std::vector<std::string>& names) {
    return LoadAssets<engine::TextAsset>(ab, names);
}

namespace {
// Turns the false of a failed Initialize into an exception for the script bindings. Once the
// manifest is read it no longer throws, because Initialize then returns true at once.
void initializeOrThrow(ResourceManager* m, const std::string& manifestName) {
    if (!m->Initialize(manifestName))
        throw std::runtime_error("ResourceManager.Initialize: cannot read the bundle manifest " + manifestName);
}
}  // namespace

// Publishes the class to script code under the names given as strings, which scripts depend on.
// Most entries bind a member function directly; the instance getter and the Initialize forms go
// through lambdas, which the unary plus turns into plain function pointers.
void ResourceManager::bindMembers(engine::ClassBinder<ResourceManager>& b) {
    b.staticMethod(
         "get_Instance", +[]() -> ResourceManager* { return ResourceManager::Instance(); })
        .doc("The resource manager of the running shell, or null before it exists.")
        .bind();
    // The members gameplay code calls most: generated bindings.
    b.constructible().bind();
    // A manifest that cannot be read reaches script code as an exception.
    b.method(
         "Initialize", +[](ResourceManager* m, const std::string& manifestName) { initializeOrThrow(m, manifestName); })
        .args("manifestName")
        .doc("Reads the bundle manifest data folder + manifestName once; throws when it cannot be read.")
        .bind();
    // Only the signature is given here, without a native function; the native work of this form is
    // done by __InitializeNow below.
    b.declared("Initialize", false, {"void"}, {{"string"}, {"System.Action"}})
        .args("manifestName", "initOK")
        .doc("Initialize, then calls initOK if this call read the manifest (not on a repeated call).");
    // The managed half of the callback form: whether this call read the manifest.
    b.method(
         "__InitializeNow",
         +[](ResourceManager* m, const std::string& manifestName) {
             // Must be read before the call, since afterwards the manager is initialized either
             // way. The first successful call returns true, a repeated one false, which tells
             // whether initOK is due.
             const bool before = m->isInitialized();
             initializeOrThrow(m, manifestName);
             return !before;
         })
        .args("manifestName")
        .bind();
    b.method("GetAllAssetBundles", &ResourceManager::GetAllAssetBundles)
        .doc("The keys of all bundles the manifest lists.")
        .bind();
    // A bundle that cannot be opened reaches script code as null from the loaders, unlike a failed
    // Initialize, because LoadBundle catches what its steps throw.
    b.method("LoadTexture", &ResourceManager::LoadTexture)
        .args("abName", "assetName")
        .doc("The texture assetName of the bundle abName (opened with its dependencies), or null.")
        .bind();
    b.method("LoadSprite", &ResourceManager::LoadSprite)
        .args("abName", "assetName")
        .doc("The sprite assetName of the bundle abName (opened with its dependencies), or null.")
        .bind();
    b.method("LoadAudio", &ResourceManager::LoadAudio)
        .args("abName", "assetName")
        .doc("The audio clip assetName of the bundle abName (opened with its dependencies), or null.")
        .bind();
    b.method("LoadPrefab", &ResourceManager::LoadPrefab)
        .args("abName", "assetName")
        .doc("The object template assetName of the bundle abName (opened with its dependencies), or null.")
        .bind();
    b.method("LoadMaterial", &ResourceManager::LoadMaterial)
        .args("abName", "assetName")
        .doc("The material assetName of the bundle abName (opened with its dependencies), or null.")
        .bind();
    b.method("LoadTextAsset", &ResourceManager::LoadTextAsset)
        .args("abName", "assetName")
        .doc("The text asset assetName of the bundle abName (opened with its dependencies), or null.")
        .bind();
    b.method("LoadShader", &ResourceManager::LoadShader)
        .args("abName", "assetName")
        .doc("The shader assetName of the bundle abName (opened with its dependencies), or null.")
        .bind();
    b.method("LoadAtlas", &ResourceManager::LoadAtlas)
        .args("abName", "assetName")
        .doc("The sprite atlas assetName of the bundle abName (opened with its dependencies), or null.")
        .bind();
    b.method("LoadTextures", &ResourceManager::LoadTextures)
        .args("abName", "assetNames")
        .doc(
            "One texture per name of the bundle abName, null where it has none; null when the bundle cannot be opened.")
        .bind();
    b.method("LoadSprites", &ResourceManager::LoadSprites)
        .args("abName", "assetNames")
        .doc("One sprite per name of the bundle abName, null where it has none; null when the bundle cannot be opened.")
        .bind();
    b.method("LoadAudios", &ResourceManager::LoadAudios)
        .args("abName", "assetNames")
        .doc(
            "One audio clip per name of the bundle abName, null where it has none; null when the bundle cannot be "
            "opened.")
        .bind();
    b.method("LoadPrefabs", &ResourceManager::LoadPrefabs)
        .args("abName", "assetNames")
        .doc(
            "One object template per name of the bundle abName, null where it has none; null when the bundle cannot be "
            "opened.")
        .bind();
    b.method("LoadMaterials", &ResourceManager::LoadMaterials)
        .args("abName", "assetNames")
        .doc(
            "One material per name of the bundle abName, null where it has none; null when the bundle cannot be "
            "opened.")
        .bind();
    b.method("LoadTextAssets", &ResourceManager::LoadTextAssets)
        .args("abName", "assetNames")
        .doc(
            "One text asset per name of the bundle abName, null where it has none; null when the bundle cannot be "
            "opened.")
        .bind();
    b.method("PreloadBoundle", &ResourceManager::PreloadBoundle)
        .args("abName")
        .doc(
            "Opens the bundle abName (\".unity3d\" added unless it ends so) and its dependencies; the bundle, or null.")
        .bind();
    b.method("UnloadAssetBundle", &ResourceManager::UnloadAssetBundle)
        .args("abName", "isThorough")
        .doc("Closes the bundle under exactly the key abName; isThorough also destroys its loaded assets.")
        .bind();
    b.method("UnloadAllBundle", &ResourceManager::UnloadAllBundle)
        .args("isThorough")
        .doc("Closes every open bundle; the manifest stays usable.")
        .bind();
}

NH_REGISTER_CLASS(ResourceManager, "GameWork.ResourceManager", engine::Behaviour);

}  // namespace GameWork
