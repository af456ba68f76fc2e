#include "assets/ResourceManager.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "engine/platform/Log.h"
#include "startup/Util.h"

namespace GameWork {

namespace {
constexpr const char* kExtension = ".unity3d";

bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
// The whole file, or an exception naming it.
std::vector<uint8_t> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    return bytes;
}
}  // namespace

void ResourceManager::Initialize(const std::string& manifestName, Callback initOK) {
    if (bInit) return;
    const std::string path = Util::DataPath() + manifestName;
    std::vector<uint8_t> bytes;
    try {
        bytes = readWhole(path);
    } catch (const std::exception& e) {
        engine::Log::error(std::string("ResourceManager.Initialize: ") + e.what());
        return;
    }
    auto bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes));
    auto manifest = bundle ? bundle->LoadAsset<engine::AssetBundleManifest>(engine::AssetBundleManifest::kManifestName)
                           : nullptr;
    if (!manifest) {
        engine::Log::error("ResourceManager.Initialize: " + path + " holds no bundle manifest");
        if (bundle) bundle->Unload(true);
        return;
    }
    manifestBundle_ = std::move(bundle);
    m_AssetBundleManifest = std::move(manifest);
    bInit = true;
    if (initOK) initOK();
}

std::vector<std::string> ResourceManager::GetAllAssetBundles() const {
    return m_AssetBundleManifest ? m_AssetBundleManifest->GetAllAssetBundles() : std::vector<std::string>{};
}

std::optional<std::vector<engine::AssetPtr>> ResourceManager::loadAssets(std::string abName,
                                                                         const std::vector<std::string>& names,
                                                                         const std::string& type) {
    abName = lower(abName);
    if (abName.empty()) {
        engine::Log::error("加载资源失败！abName为空");
        return std::nullopt;
    }
    if (!endsWith(abName, kExtension)) abName += kExtension;
    auto bundle = LoadBundle(abName);
    if (!bundle) {
        engine::Log::error("加载资源失败！abName:" + abName);
        return std::nullopt;
    }
    std::vector<engine::AssetPtr> out;
    out.reserve(names.size());
    for (auto& name : names) out.push_back(bundle->LoadAsset(name, type));
    return out;
}

engine::AssetBundlePtr ResourceManager::PreloadBoundle(std::string abName) {
    if (!endsWith(abName, kExtension)) abName += kExtension;
    return LoadBundle(lower(abName));
}

engine::AssetBundlePtr ResourceManager::LoadBundle(const std::string& abName) {
    try {
        CheckDependencies(abName);
        if (auto it = m_LoadedAssetBundles.find(abName); it != m_LoadedAssetBundles.end()) return it->second;
        auto bytes = readWhole(Util::DataPath() + abName);
        // Remembered even when the bytes are no bundle, so they are not read again.
        auto bundle = engine::AssetBundle::LoadFromMemory(std::move(bytes));
        m_LoadedAssetBundles[abName] = bundle;
        return bundle;
    } catch (const std::exception&) {
        engine::Log::error("加载了错误的依赖abName:" + abName);
        return nullptr;
    }
}

void ResourceManager::CheckDependencies(const std::string& abName) {
    if (!m_AssetBundleManifest) throw std::runtime_error("no manifest");
    // A cycle would make the dependency loads below recurse without end.
    auto [checked, fresh] = cycleChecked_.emplace(abName, false);
    if (fresh) {
        const auto cycle = m_AssetBundleManifest->FindCycle(abName);
        checked->second = !cycle.empty();
        if (checked->second) {
            std::string shown;
            for (auto& key : cycle) shown += (shown.empty() ? "" : " -> ") + key;
            engine::Log::error("ResourceManager: the dependencies of " + abName + " form a cycle (" + shown +
                               "); not loading it");
        }
    }
    if (checked->second) throw std::runtime_error("dependency cycle");
    for (auto& dependency : m_AssetBundleManifest->GetAllDependencies(abName))
        if (!m_LoadedAssetBundles.count(dependency)) LoadBundle(dependency);
}

void ResourceManager::UnloadAssetBundle(const std::string& abName, bool isThorough) {
    auto it = m_LoadedAssetBundles.find(abName);
    if (it == m_LoadedAssetBundles.end()) return;
    if (it->second) it->second->Unload(isThorough);
    m_LoadedAssetBundles.erase(it);
}

void ResourceManager::UnloadAllBundle(bool isThorough) {
    for (auto& [key, bundle] : m_LoadedAssetBundles)
        if (bundle) bundle->Unload(isThorough);
    m_LoadedAssetBundles.clear();
}

engine::TexturePtr ResourceManager::LoadTexture(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::Texture>(ab, name);
}
engine::SpritePtr ResourceManager::LoadSprite(const std::string& ab, const std::string& name) {
    return LoadAsset<engine::Sprite>(ab, name);
}
engine::AssetPtr ResourceManager::LoadAudio(const std::string& ab, const std::string& name) {
    auto list = loadAssets(ab, {name}, "AudioClip");
    return list ? list->front() : nullptr;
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

ResourceManager::List<engine::Texture> ResourceManager::LoadTextures(const std::string& ab,
                                                                     const std::vector<std::string>& names) {
    return LoadAssets<engine::Texture>(ab, names);
}
ResourceManager::List<engine::Sprite> ResourceManager::LoadSprites(const std::string& ab,
                                                                   const std::vector<std::string>& names) {
    return LoadAssets<engine::Sprite>(ab, names);
}
ResourceManager::List<engine::Asset> ResourceManager::LoadAudios(const std::string& ab,
                                                                 const std::vector<std::string>& names) {
    return loadAssets(ab, names, "AudioClip");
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

void ResourceManager::bindMembers(engine::ClassBinder<ResourceManager>& b) {
    b.staticMethod("get_Instance", +[]() -> ResourceManager* { return ResourceManager::Instance(); });
    b.method("GetAllAssetBundles", &ResourceManager::GetAllAssetBundles);
    b.method("UnloadAssetBundle", &ResourceManager::UnloadAssetBundle);
    b.method("UnloadAllBundle", &ResourceManager::UnloadAllBundle);
}

NH_REGISTER_CLASS(ResourceManager, "GameWork.ResourceManager", engine::Behaviour);

}  // namespace GameWork
