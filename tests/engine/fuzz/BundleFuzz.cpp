// Fuzz target: arbitrary bytes opened as a bundle, then every asset of it
// loaded (textures, sprites, atlases, templates, materials, manifests, ...).
// Any input must give a bundle or none, never a crash or a leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/platform/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (engine::Log::setConsole(false), true);
    (void)quiet;
    auto bundle = engine::AssetBundle::LoadFromMemory(std::vector<uint8_t>(data, data + size));
    if (!bundle) return 0;
    for (auto& asset : bundle->LoadAllAssets())
        if (auto m = std::dynamic_pointer_cast<engine::AssetBundleManifest>(asset))
            for (auto& key : m->GetAllAssetBundles()) {
                m->GetAllDependencies(key);
                m->FindCycle(key);
            }
    bundle->Unload(true);
    return 0;
}
