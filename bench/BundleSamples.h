// The bundle graph of the bundle benchmarks: 200 bundles, each a 128x128
// sheet and 50 sprites, bundle i depending on (i - 1) / 2 and (i - 1) / 3,
// and the manifest bundle "bundles.manifest".
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchReport.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetPayload.h"
#include "engine/assets/BundleWriter.h"

namespace benchsamples {

namespace fs = std::filesystem;
using namespace engine;

inline std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(static_cast<size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

inline constexpr int kBundles = 200;
inline constexpr int kSpritesPerBundle = 50;
inline constexpr int kSide = 128;

inline void writeAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Built by appending: GCC 12 warns falsely about literal + string here.
inline std::string key(int i) {
    std::string k = "city/b";
    k += std::to_string(1000 + i);
    k += ".unity3d";
    return k;
}
inline std::string spriteName(int b, int s) {
    std::string n = "s";
    n += std::to_string(b);
    n += '_';
    n += std::to_string(s);
    return n;
}

// Bundle i depends on (i - 1) / 2 and (i - 1) / 3: a graph with shared, deep dependencies.
inline std::vector<std::string> depsOf(int i) {
    if (i == 0) return {};
    return {key((i - 1) / 2), key((i - 1) / 3)};
}

inline bundle::SpriteRecord sprite(float x, float y) {
    bundle::SpriteRecord r;
    r.texture = "sheet";
    r.rect = r.textureRect = {x, y, 16, 16};
    r.pivot = {8, 8};
    return r;
}

inline void makeBundles(const fs::path& dir, bundle::Codec codec) {
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, std::vector<std::string>>> graph;
    for (int b = 0; b < kBundles; ++b) {
        BundleWriter w(key(b), codec);
        std::string error;
        // A tile sheet: flat patches with some noise, roughly as compressible as game art.
        std::vector<uint8_t> px(size_t(kSide) * kSide * 4);
        for (size_t i = 0; i < px.size(); i += 4) {
            const uint8_t base = uint8_t((i / 4 / 16) * 37 + b);
            px[i] = base;
            px[i + 1] = uint8_t(base + (rng() & 7));
            px[i + 2] = uint8_t(base * 3);
            px[i + 3] = 255;
        }
        w.Add({"sheet", "Texture2D"},
              bundle::encodeTexture({.rawPixels = true, .width = kSide, .height = kSide, .data = px}), error);
        for (int s = 0; s < kSpritesPerBundle; ++s) {
            const float x = float((s % 8) * 16), y = float((s / 8) * 16);
            w.Add({spriteName(b, s), "Sprite"}, bundle::encodeSprite(sprite(x, y)), error);
        }
        writeAll(dir / key(b), w.Finish());
        graph.push_back({key(b), depsOf(b)});
    }
    AssetBundleManifest m;
    m.setBundles(graph);
    BundleWriter mw("bundles.manifest", codec);
    std::string error;
    mw.Add({AssetBundleManifest::kManifestName, AssetBundleManifest::kAssetType}, m.Encode(), error);
    writeAll(dir / "bundles.manifest", mw.Finish());
}

using benchreport::best;

}  // namespace benchsamples
