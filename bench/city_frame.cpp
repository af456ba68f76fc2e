// A full frame of the demo city at 1080x1920, headless: the "City" template
// from its built bundles (48x48 ground tiles, about 300 buildings with their
// light and snow sprites, 200 vehicles and walkers on their routes, 2,304
// heat markers with the overlay open, street lights, snow, the bar widgets)
// with the rain pass on, stepped and drawn by the engine (updates, sort,
// batch, vertex build and upload, draws, the rain passes), beside the
// renderer's floor as bench/render_sprites measures it: the same number of
// quads, already sorted and in clip space, from one pre-built buffer in one
// draw call into a target of the same size. Both wait for the GPU each frame
// (glFinish); frames alternate between the two. Target: within 2x of the floor.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/ResourceManager.h"
#include "bench/BenchReport.h"
#include "bench/QuadFloor.h"
#include "city/CityMap.h"
#include "city/MainCameraCtrl.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/RendererComponent.h"
#include "engine/render/SpriteRenderer.h"
#include "util/Util.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr int kW = 1080, kH = 1920, kFrames = 15;
}  // namespace

int main(int argc, char** argv) {
    const char* pngPath = argc == 3 && std::string(argv[1]) == "--png" ? argv[2] : nullptr;
    const fs::path bundles = fs::path(NH_BINARY_DIR) / "bin" / "citybundles";
    if (!fs::exists(bundles / "bundles.manifest")) {
        std::printf("city_frame: no city bundles in %s (build nh_city_bundles)\n", bundles.string().c_str());
        return 1;
    }
    Renderer& r = Renderer::instance();
    if (!r.open({RenderBackend::Headless, kW, kH})) {
        std::printf("city_frame: no GL (%s)\n", r.lastError().c_str());
        return 1;
    }
    const fs::path data = fs::temp_directory_path() / ("nh-city-frame-" + std::to_string(::getpid()));
    EngineOptions eo;
    eo.persistentDataPath = data.string();
    eo.appDataPath = data.string();
    int exitCode = 0;
    {
        Engine engine(std::move(eo));
        r.attach(engine);
        engine.screen().width = kW;
        engine.screen().height = kH;
        fs::create_directories(GameWork::Util::DataPath());
        for (const auto& f : fs::directory_iterator(bundles))
            fs::copy_file(f.path(), fs::path(GameWork::Util::DataPath()) / f.path().filename(),
                          fs::copy_options::overwrite_existing);
        auto* resources = GameWork::ResourceManager::Instance();
        resources->Initialize("bundles.manifest");
        auto prefab = resources->LoadPrefab("cityprefab", "City");
        GameObject* root = prefab ? prefab->Instantiate() : nullptr;
        CityMap* city = root ? root->GetComponent<CityMap>() : nullptr;
        if (!city) {
            std::printf("city_frame: the city template did not load\n");
            return 1;
        }
        city->SetDay(false);
        city->SetWeather(CityMap::Rain);
        city->ShowHeatMap(true);
        city->SetBuildingSnow(1, true, false);
        int bars = 0;
        for (int id = 1; id <= 40; ++id, ++bars) city->SetProgress(id, id % 3, 40, 60, 0.2f);
        auto rendererFrame = [&] {
            engine.step();
            r.finish();
        };
        for (int i = 0; i < 3; ++i) rendererFrame();  // warm-up: uploads, shader compiles, first updates
        const int calls = r.stats().drawCalls;
        if (pngPath) {
            const auto png = r.EncodeScreenPng();
            if (FILE* f = std::fopen(pngPath, "wb")) {
                std::fwrite(png.data(), 1, png.size(), f);
                std::fclose(f);
            }
        }

        // The floor: every quad the city's drawers produce, sorted far to
        // near, in clip space, one buffer, one call, with the city sheet.
        Camera* cam = city->camera();
        const Vector3 c = cam->transform()->position();
        const float halfH = cam->orthographicSize, halfW = halfH * float(kW) / float(kH);
        std::vector<RendererComponent*> drawers;
        for (RendererComponent* d : engine.findObjectsOfType<RendererComponent>()) {
            const Material* m = nullptr;
            TextureRef t;
            if (d->isActiveAndEnabled() && d->drawInfo(m, t)) drawers.push_back(d);
        }
        std::stable_sort(drawers.begin(), drawers.end(),
                         [](auto* a, auto* b) { return a->sortDepth() > b->sortDepth(); });
        std::vector<Vertex> verts;
        std::vector<uint32_t> idx;
        for (auto* d : drawers) d->appendGeometry(verts, idx);
        for (Vertex& v : verts) v.position = {(v.position.x - c.x) / halfW, (v.position.y - c.y) / halfH, 0};
        const size_t quads = idx.size() / 6;
        TexturePtr sheet = resources->LoadTexture("cityart", "citysheet");
        benchfloor::QuadFloor floor(verts, idx, *sheet, kW, kH, Color{0.72f, 0.78f, 0.85f, 1});
        auto floorFrame = [&] { floor.draw(); };
        floorFrame();
        std::vector<double> cityTimes, floorTimes;
        for (int i = 0; i < kFrames; ++i) {
            cityTimes.push_back(benchfloor::timeMs(rendererFrame));
            floorTimes.push_back(benchfloor::timeMs(floorFrame));
        }
        // The same city without the rain pass, to show what the rain costs.
        city->SetWeather(CityMap::HeavySnow);
        for (int i = 0; i < 2; ++i) rendererFrame();
        std::vector<double> dryTimes;
        for (int i = 0; i < kFrames; ++i) dryTimes.push_back(benchfloor::timeMs(rendererFrame));
        const double dryMs = benchfloor::median(dryTimes);
        const double cityMs = benchfloor::median(cityTimes), floorMs = benchfloor::median(floorTimes);
        char what[96];
        std::snprintf(what, sizeof what, "city frame: %zu quads, %d bars, rain, 1080x1920", quads, bars);
        std::printf("%s: %d draw calls\n", what, calls);
        benchreport::row(std::string(what) + " vs the same quads in one draw call", cityMs, floorMs, "ms",
                         "ratio <= 1.5");
        benchreport::row("city frame without the rain pass (heavy snow) vs the same floor", dryMs, floorMs, "ms");
        exitCode = 0;
    }
    std::error_code ec;
    fs::remove_all(data, ec);
    return exitCode;
}
