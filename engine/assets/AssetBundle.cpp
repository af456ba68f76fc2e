/*
 * Opens packed bundles from memory and turns their entries into assets on demand. Opening reads
 * the table, builds a name index and lists the bundle under its name in a process-wide registry. A
 * load goes from the index to the cache, then unpacks the payload and hands it to decode, which
 * may load further entries of the same bundle before the first is finished. Per-entry flags and a
 * depth counter keep track of such nested loads. Unload empties the bundle and frees its name for
 * another.
 */
#include "engine/assets/AssetBundle.h"

#include <algorithm>
#include <map>

#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetLimits.h"
#include "engine/assets/AssetPayload.h"
#include "engine/assets/MaterialDescription.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ShaderDescription.h"
#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/SpriteAtlasManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/Texture.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// Weak entries, so the registry does not keep a bundle open: it lives as long as its owners hold
// it.
std::map<std::string, std::weak_ptr<AssetBundle>>& openBundles() {
    static std::map<std::string, std::weak_ptr<AssetBundle>> open;
    return open;
}
std::map<std::string, AssetBundle::Decoder>& decoders() {
    static std::map<std::string, AssetBundle::Decoder> d;
    return d;
}
// Decompression buffers shared by every bundle of the thread, one per nesting
// level (a sprite loads its texture while its own payload is in use); reused
// so a load does not clear fresh memory first. Large ones are not kept.
constexpr size_t kKeptScratch = 4u << 20;
// The reference lasts only until a deeper level is first used, since that resize may move the
// vectors. Their heap data does not move, so spans into a buffer survive it.
std::vector<uint8_t>& scratch(size_t depth) {
    thread_local std::vector<std::vector<uint8_t>> buffers;
    if (buffers.size() <= depth) buffers.resize(depth + 1);
    return buffers[depth];
}
void trimScratch(size_t depth) {
    auto& b = scratch(depth);
    // clear() would keep the allocation; swapping with an empty vector gives it back. A buffer of
    // exactly 4 MiB is still kept.
    if (b.size() > kKeptScratch) std::vector<uint8_t>().swap(b);
}

std::string_view text(std::span<const uint8_t> raw) { return {reinterpret_cast<const char*>(raw.data()), raw.size()}; }
}  // namespace

AssetBundle::~AssetBundle() {
    // After Unload the name may already belong to another bundle, so only a bundle still
    // registered removes it.
    if (registered_) openBundles().erase(name_);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes, std::string* error) {
    std::shared_ptr<AssetBundle> b(new AssetBundle());
    b->bytes_ = std::move(bytes);
    std::string why;
    auto table = bundle::readTable(b->bytes_, why);
    if (table && FindLoaded(std::string(table->bundleName)))
        why = "another bundle named '" + std::string(table->bundleName) + "' is already open";
    if (!table || !why.empty()) {
        Log::error("AssetBundle: cannot open bundle: " + why);
        if (error) *error = why;
        return nullptr;
    }
    b->table_ = std::move(*table);
    b->name_ = std::string(b->table_.bundleName);
    b->setName(b->name_);
    // cache_ and loading_ run parallel to the table entries and share their index.
    b->cache_.resize(b->table_.entries.size());
    b->loading_.resize(b->table_.entries.size());
    // The table is sorted with no duplicates: the entries of one name are
    // adjacent, and the first of them is the name's first in table order.
    b->firstOfName_.reserve(b->table_.entries.size());
    // emplace leaves an existing key alone, so with icon at entries 4 and 5 the index keeps 4. The
    // keys are string views, so the table must already be in its final place.
    for (uint32_t i = 0; i < b->table_.entries.size(); ++i) b->firstOfName_.emplace(b->table_.entries[i].name, i);
    openBundles()[b->name_] = b;
    b->registered_ = true;
    return b;
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(const std::string& name) {
    auto it = openBundles().find(name);
    return it == openBundles().end() ? nullptr : it->second.lock();
}

std::vector<std::string> AssetBundle::GetAllLoadedAssetBundleNames() {
    std::vector<std::string> out;
    for (auto& [name, weak] : openBundles())
        if (!weak.expired()) out.push_back(name);
    return out;
}

void AssetBundle::RegisterDecoder(const std::string& type, Decoder decoder) { decoders()[type] = std::move(decoder); }

bool AssetBundle::Contains(const std::string& assetName) const {
    if (unloaded_) return false;
    return std::any_of(table_.entries.begin(), table_.entries.end(), [&](auto& e) { return e.name == assetName; });
}

std::vector<AssetKey> AssetBundle::GetAllAssetKeys() const {
    std::vector<AssetKey> out;
    if (unloaded_) return out;
    for (auto& e : table_.entries) out.push_back({std::string(e.name), std::string(e.type)});
    return out;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    std::vector<std::string> out;
    if (unloaded_) return out;
    // Equal names are adjacent in the sorted table, so comparing with the last one written removes
    // every repeat.
    for (auto& e : table_.entries)
        if (out.empty() || out.back() != e.name) out.emplace_back(e.name);
    return out;
}

AssetPtr AssetBundle::failLoad(const bundle::TableEntry& entry, const std::string& reason) {
    Log::error("AssetBundle '" + name_ + "': cannot load " + std::string(entry.name) + " (" + std::string(entry.type) +
               "): " + reason);
    return nullptr;
}

AssetPtr AssetBundle::LoadAsset(const AssetKey& key) { return load(key.name, key.type); }

// The one path behind the LoadAsset overloads: find the entry, try the cache, check recursion and
// size, unpack, decode, cache, then deal with atlases. An unknown name or type returns none
// without a log line; a failure after that is logged through failLoad.
AssetPtr AssetBundle::load(std::string_view assetName, std::string_view type) {
    if (unloaded_) {
        Log::error("AssetBundle '" + name_ + "': cannot load " + std::string(assetName) + " (" + std::string(type) +
                   "): the bundle was unloaded");
        return nullptr;
    }
    long index = -1;
    if (auto first = firstOfName_.find(assetName); first != firstOfName_.end()) {
        const auto& entries = table_.entries;
        // Only the run of entries with this name is visited. With icon at 4 as a Sprite and at 5
        // as a Texture2D, asking for Texture2D ends at 5 and an empty type at 4.
        for (size_t i = first->second; i < entries.size() && entries[i].name == assetName; ++i)
            if (type.empty() || entries[i].type == type) {
                index = static_cast<long>(i);
                break;
            }
    }
    if (index < 0) return nullptr;
    // A destroyed asset may still sit in the cache; it is decoded anew and the new one takes its
    // slot below.
    if (auto& cached = cache_[index]; cached && !cached->isDestroyed()) return cached;
    const auto& entry = table_.entries[index];
    // The flag is set while this entry's decode runs, so meeting it here means the decode has come
    // back to its own entry and would recurse without end.
    if (loading_[index]) return failLoad(entry, "its payload refers to itself");
    // Before decompressing: a small payload may claim a huge size.
    if (entry.rawSize > AssetLimits::maxAssetBytes()) return failLoad(entry, AssetLimits::overCap(entry.rawSize));
    std::span<const uint8_t> raw;
    std::string error;
    const size_t depth = depth_;
    if (!bundle::readPayload(table_, entry, scratch(depth), raw, error)) {
        trimScratch(depth);
        return failLoad(entry, error);
    }
    loading_[index] = 1;
    ++depth_;
    AssetPtr asset = decode(entry, raw, error);
    --depth_;
    trimScratch(depth);
    // Unload has emptied cache_ and table_, so neither index nor entry may be used from here on.
    // The asset goes to the caller uncached.
    if (unloaded_) return asset;  // unloaded by a nested load's listener
    loading_[index] = 0;
    if (!asset) return failLoad(entry, error);
    // decode passes no name to the text and JSON asset types, so one that is still unnamed takes
    // the entry's.
    if (asset->name().empty()) asset->setName(std::string(entry.name));
    cache_[index] = asset;
    // Late binding runs after caching: an atlas request answered at once may
    // load from this bundle again and must find the sprite.
    if (entry.type == Sprite::kAssetType) {
        if (auto* sprite = dynamic_cast<Sprite*>(asset.get()); sprite && !sprite->texture && !sprite->atlasTag.empty())
            SpriteAtlasManager::Bind(std::static_pointer_cast<Sprite>(asset));
    } else if (entry.type == SpriteAtlas::kAssetType) {
        if (auto atlas = std::dynamic_pointer_cast<SpriteAtlas>(asset)) SpriteAtlasManager::Register(atlas);
    }
    return asset;
}

// Builds the asset from the unpacked payload, or returns none with the reason in error, which load
// then logs. raw may lie in a reused buffer, so whatever the asset keeps of it must be copied.
AssetPtr AssetBundle::decode(const bundle::TableEntry& entry, std::span<const uint8_t> raw, std::string& error) {
    const std::string_view type = entry.type;
    const std::string name(entry.name);
    if (!decoders().empty())
        if (auto it = decoders().find(std::string(type)); it != decoders().end())
            return it->second(*this, name, {raw.begin(), raw.end()}, error);

    if (type == Texture::kAssetType) {
        auto record = bundle::decodeTexture(raw, error);
        return record ? bundle::makeTexture(*record, name, error) : nullptr;
    }
    if (type == Sprite::kAssetType) {
        auto r = bundle::decodeSprite(raw, error);
        if (!r) return nullptr;
        auto s = std::make_shared<Sprite>();
        s->setName(name);
        // An empty texture name is valid: the sprite is made without one, and load may then bind
        // it to an atlas by its tag.
        if (!r->texture.empty()) {
            // Goes through the cache, so sprites naming the same texture share one object.
            s->texture = LoadAsset<Texture>(r->texture);
            if (!s->texture) {
                error = "its texture '" + r->texture + "' is not in the bundle";
                return nullptr;
            }
        }
        s->rect = r->rect;
        s->textureRect = r->textureRect;
        s->padding = r->padding;
        s->border = r->border;
        s->pivot = r->pivot;
        s->pixelsPerUnit = r->pixelsPerUnit;
        s->atlasTag = r->atlasTag;
        return s;
    }
    if (type == SpriteAtlas::kAssetType) {
        auto r = bundle::decodeAtlas(raw, error);
        if (!r) return nullptr;
        auto atlas = std::make_shared<SpriteAtlas>();
        atlas->setName(name);
        atlas->setTag(r->tag);
        // One missing sprite fails the whole atlas. Sprites already loaded stay in the bundle's
        // cache.
        for (auto& spriteName : r->sprites) {
            auto s = LoadAsset<Sprite>(spriteName);
            if (!s) {
                error = "its sprite '" + spriteName + "' is not in the bundle";
                return nullptr;
            }
            atlas->addSprite(std::move(s));
        }
        return atlas;
    }
    if (type == TextAsset::kAssetType) return std::make_shared<TextAsset>(std::vector<uint8_t>(raw.begin(), raw.end()));
    const bool json = type == ObjectTemplate::kAssetType || type == ShaderDescription::kAssetType ||
                      type == MaterialDescription::kAssetType;
    if (json && !AssetLimits::checkJson(text(raw), "the entry", error)) return nullptr;
    if (type == ObjectTemplate::kAssetType) return ObjectTemplate::Parse(text(raw), error);
    if (type == ShaderDescription::kAssetType) return ShaderDescription::Parse(text(raw), error);
    if (type == MaterialDescription::kAssetType) {
        auto m = MaterialDescription::Parse(text(raw), error);
        if (!m) return nullptr;
        for (auto& [prop, ref] : m->textureRefs) {
            // An empty bundle name and this bundle's own name both mean this bundle; another one
            // is used only if it is already open. Unlike a sprite or an atlas, a material survives
            // a missing texture, with a warning.
            const bool own = ref.bundle.empty() || ref.bundle == name_;
            auto from = own ? nullptr : FindLoaded(ref.bundle);
            TexturePtr t = own ? LoadAsset<Texture>(ref.name) : from ? from->LoadAsset<Texture>(ref.name) : nullptr;
            if (t) m->textures[prop] = std::move(t);
            else
                Log::warning("AssetBundle '" + name_ + "': material " + name + " property " + prop + ": texture '" +
                             ref.name + "' of bundle '" + (own ? name_ : ref.bundle) + "' is not available");
        }
        return m;
    }
    if (type == AssetBundleManifest::kAssetType) return AssetBundleManifest::Decode(raw, error);
    error = "no decoder for " + std::string(type) + " assets is registered";
    return nullptr;
}

std::vector<AssetPtr> AssetBundle::LoadAllAssets(const std::string& type) {
    std::vector<AssetPtr> out;
    if (unloaded_) return out;
    // The size is read again each round: if a load ends up unloading the bundle, the table is
    // empty and the loop stops. Entries that fail to load are left out.
    for (size_t i = 0; i < table_.entries.size(); ++i) {
        const auto& e = table_.entries[i];
        if (!type.empty() && e.type != type) continue;
        if (auto a = LoadAsset({std::string(e.name), std::string(e.type)})) out.push_back(std::move(a));
    }
    return out;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    if (unloaded_) return;
    // Reaches the assets still in the cache. Without the flag only the cache's references go, and
    // each asset lives on while someone else holds it.
    if (unloadAllLoadedObjects)
        for (auto& a : cache_)
            if (a) a->Destroy();
    cache_.clear();
    unloaded_ = true;
    if (registered_) openBundles().erase(name_);
    registered_ = false;
    // The index holds string views, so it is cleared before the table and the bytes.
    firstOfName_.clear();
    table_ = {};
    bytes_.clear();
    bytes_.shrink_to_fit();
}

// LoadAsset is overloaded, so a lambda picks the form with name and type and takes strings in
// place of string views.
void AssetBundle::bindMembers(ClassBinder<AssetBundle>& b) {
    b.property("name", &AssetBundle::name, nullptr)
        .doc("The bundle's key, as the manifest names it.")
        .method("Contains", &AssetBundle::Contains)
        .args("assetName")
        .doc("Whether the bundle holds an asset of that name.")
        .method("GetAllAssetNames", &AssetBundle::GetAllAssetNames)
        .doc("The names of the bundle's assets, sorted, each once.")
        .method(
            "LoadAsset", +[](AssetBundle* bundle, const std::string& assetName,
                             const std::string& type) { return bundle->LoadAsset(assetName, type); })
        .args("assetName", "type")
        .doc("The asset of that name and type (an empty type takes the first of that name), or null.")
        .method("Unload", &AssetBundle::Unload)
        .args("unloadAllLoadedObjects")
        .doc("Closes the bundle; with unloadAllLoadedObjects every asset loaded from it is destroyed.");
}

NH_REGISTER_CLASS(AssetBundle, "Engine.AssetBundle", Object);

}  // namespace engine
