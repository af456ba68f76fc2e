// Opening a 200-bundle graph and loading 10,000 sprites through the engine's
// bundle reader, beside reading the same files and decompressing the same
// payloads with nothing else (the floor). Same bytes, same run, best of 7.
// Both keep what they produced until the end of a run, as a game keeps its
// open bundles and loaded assets, and both free it inside the timing.
#include <lz4.h>
#include <zstd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetPayload.h"
#include "engine/assets/BundleWriter.h"
#include "engine/platform/Log.h"
#include "bench/BundleSamples.h"

namespace fs = std::filesystem;
using namespace engine;
using namespace benchsamples;

int main() {
    Log::setConsole(false);
    const fs::path dir = fs::temp_directory_path() / ("nh-bench-bundles-" + std::to_string(std::random_device{}()));
    int status = 0;
    for (bundle::Codec codec : {bundle::Codec::Lz4, bundle::Codec::Zstd}) {
        fs::remove_all(dir);
        makeBundles(dir, codec);

        // Engine path: manifest, dependencies first, then every sprite by name
        // (names are made beforehand: a game has them as constants).
        std::vector<std::string> keys, names;
        for (int b = 0; b < kBundles; ++b) {
            keys.push_back(key(b));
            for (int s = 0; s < kSpritesPerBundle; ++s) names.push_back(spriteName(b, s));
        }
        size_t loaded = 0;
        const double tEngine = best([&] {
            auto manifestBundle = AssetBundle::LoadFromMemory(readAll(dir / "bundles.manifest"));
            auto manifest = manifestBundle->LoadAsset<AssetBundleManifest>(AssetBundleManifest::kManifestName);
            std::map<std::string, AssetBundlePtr> open;
            auto openOne = [&](const std::string& k) -> AssetBundle& {
                auto& slot = open[k];
                if (!slot) slot = AssetBundle::LoadFromMemory(readAll(dir / k));
                return *slot;
            };
            loaded = 0;
            std::vector<SpritePtr> sprites;
            sprites.reserve(kBundles * kSpritesPerBundle);
            for (int b = 0; b < kBundles; ++b) {
                for (auto& d : manifest->GetAllDependencies(keys[b])) openOne(d);
                AssetBundle& bundle = openOne(keys[b]);
                for (int s = 0; s < kSpritesPerBundle; ++s)
                    if (auto sprite = bundle.LoadAsset<Sprite>(names[size_t(b) * kSpritesPerBundle + s])) {
                        sprites.push_back(std::move(sprite));
                        ++loaded;
                    }
            }
            for (auto& [k, bundle] : open) bundle->Unload(false);
            manifestBundle->Unload(false);
        });

        // Floor: read the same files and decompress the same payloads, nothing more.
        struct Span {
            bundle::Codec codec;
            size_t offset, stored, raw;
        };
        std::map<std::string, std::vector<Span>> spans;
        for (int b = -1; b < kBundles; ++b) {
            const std::string k = b < 0 ? "bundles.manifest" : key(b);
            const auto bytes = readAll(dir / k);
            std::string error;
            auto t = bundle::readTable(bytes, error);
            const size_t base = size_t(t->payload.data() - bytes.data());
            for (auto& e : t->entries) spans[k].push_back({e.codec, base + e.offset, e.storedSize, e.rawSize});
        }
        size_t checksum = 0;
        const double tRaw = best([&] {
            std::vector<std::vector<uint8_t>> files, outputs;
            files.reserve(spans.size());
            outputs.reserve(kBundles * (kSpritesPerBundle + 1) + 1);
            for (auto& [k, list] : spans) {
                const auto& bytes = files.emplace_back(readAll(dir / k));
                for (auto& s : list) {
                    auto& out = outputs.emplace_back(s.raw);
                    const char* src = reinterpret_cast<const char*>(bytes.data() + s.offset);
                    if (s.codec == bundle::Codec::Lz4)
                        LZ4_decompress_safe(src, reinterpret_cast<char*>(out.data()), int(s.stored), int(s.raw));
                    else if (s.codec == bundle::Codec::Zstd) ZSTD_decompress(out.data(), out.size(), src, s.stored);
                    else std::copy_n(src, s.stored, out.data());
                    checksum += out.empty() ? 0 : out[out.size() / 2];
                }
            }
        });
        std::printf("%s payloads: %zu sprites loaded (checksum %zu); baseline: read and decompress the same bytes\n",
                    bundle::codecName(codec), loaded, checksum);
        benchreport::row(std::string("open 200 bundles + load 10,000 sprites, ") + bundle::codecName(codec),
                         tEngine * 1e3, tRaw * 1e3, "ms", "ratio <= 1.3");
        if (loaded != size_t(kBundles) * kSpritesPerBundle) status = 1;
    }
    fs::remove_all(dir);
    return status;
}
