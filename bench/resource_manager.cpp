// ResourceManager.LoadSprite of 10,000 sprites across a 200-bundle graph in
// the data folder, first load and cached, beside the engine's own bundle open
// and asset read of the same files (dependencies first, as the manager
// does). Best of 7; the cached row is per call.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "assets/ResourceManager.h"
#include "bench/BundleSamples.h"
#include "engine/core/Engine.h"
#include "engine/platform/Log.h"
#include "util/Util.h"

namespace fs = std::filesystem;
using namespace benchsamples;

int main() {
    engine::Log::setConsole(false);
    const fs::path root = fs::temp_directory_path() / ("nh-bench-rm-" + std::to_string(std::random_device{}()));
    engine::EngineOptions options;
    options.persistentDataPath = root.string();
    options.appDataPath = root.string();
    engine::Engine eng(std::move(options));
    const fs::path data = GameWork::Util::DataPath();
    makeBundles(data, engine::bundle::Codec::Lz4);

    std::vector<std::string> bundles, names;
    for (int b = 0; b < kBundles; ++b) {
        bundles.push_back(key(b).substr(0, key(b).size() - 8));
        bundles.back()[0] = 'C';  // "City/b1000": callers name bundles in any case, without the extension
        for (int s = 0; s < kSpritesPerBundle; ++s) names.push_back(spriteName(b, s));
    }
    auto& rm = *GameWork::ResourceManager::Instance();
    rm.Initialize("bundles.manifest");

    size_t loaded = 0;
    std::vector<engine::SpritePtr> kept;
    kept.reserve(names.size());
    const double tFirst = best([&] {
        kept.clear();
        rm.UnloadAllBundle(false);
        for (int b = 0; b < kBundles; ++b)
            for (int s = 0; s < kSpritesPerBundle; ++s)
                kept.push_back(rm.LoadSprite(bundles[b], names[size_t(b) * kSpritesPerBundle + s]));
        loaded = std::count_if(kept.begin(), kept.end(), [](auto& p) { return p != nullptr; });
    });
    const double tCached = best([&] {
        for (int b = 0; b < kBundles; ++b)
            for (int s = 0; s < kSpritesPerBundle; ++s)
                kept[size_t(b) * kSpritesPerBundle + s] =
                    rm.LoadSprite(bundles[b], names[size_t(b) * kSpritesPerBundle + s]);
    });
    rm.UnloadAllBundle(false);

    // The engine alone: read, open (dependencies first) and load the same sprites.
    // (The manager keeps the manifest bundle open, so its graph is read from the bytes.)
    const auto manifestBytes = readAll(data / "bundles.manifest");
    std::string error;
    auto table = engine::bundle::readTable(manifestBytes, error);
    std::vector<uint8_t> payload;
    engine::bundle::readPayload(*table, table->entries.front(), payload, error);
    auto manifest = engine::AssetBundleManifest::Decode(payload, error);
    std::vector<std::string> keys;
    for (int b = 0; b < kBundles; ++b) keys.push_back(key(b));
    const double tEngine = best([&] {
        kept.clear();
        std::map<std::string, engine::AssetBundlePtr> open;
        auto openOne = [&](const std::string& k) -> engine::AssetBundle& {
            auto& slot = open[k];
            if (!slot) slot = engine::AssetBundle::LoadFromMemory(readAll(data / k));
            return *slot;
        };
        for (int b = 0; b < kBundles; ++b) {
            for (auto& d : manifest->GetAllDependencies(keys[b])) openOne(d);
            auto& bundle = openOne(keys[b]);
            for (int s = 0; s < kSpritesPerBundle; ++s)
                kept.push_back(bundle.LoadAsset<engine::Sprite>(names[size_t(b) * kSpritesPerBundle + s]));
        }
        for (auto& [k, bundle] : open) bundle->Unload(false);
    });
    kept.clear();

    std::printf("sprites loaded: %zu of %zu; baseline: the engine's own bundle open and asset read\n", loaded,
                names.size());
    benchreport::row("LoadSprite x 10,000 over 200 bundles, first load", tFirst * 1e3, tEngine * 1e3, "ms",
                     "ratio <= 1.2");
    benchreport::row("LoadSprite cached (bundles open, assets decoded), per call", tCached / double(names.size()) * 1e9,
                     benchreport::kNoBaseline, "ns", "< 200");
    fs::remove_all(root);
    return loaded == names.size() ? 0 : 1;
}
