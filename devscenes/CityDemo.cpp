/*
 * Brings the city bundles into the data folder, loads the city template from them and then plays a
 * fixed script on it. Start must get through installing, initializing and instantiating in that
 * order; if a step fails, city_ stays empty and Update does nothing. From then on a frame counter
 * alone picks the day, weather, heat map and camera changes. The building states set on the first
 * frame are what the later scenes show.
 */
#include "devscenes/CityDemo.h"

#include <cmath>
#include <filesystem>
#include <sstream>
#include <vector>

#include "assets/ResourceManager.h"
#include "city/CityBuilding.h"
#include "city/CityMap.h"
#include "city/MainCameraCtrl.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/hash/Md5.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "util/Util.h"

namespace fs = std::filesystem;
using engine::Log;

namespace {

constexpr const char* kManifest = "bundles.manifest";
// Boilers that stay cold in the demo, so the heat map shows a cold district.
constexpr int kColdBoilerIndex = 1;

// Splits a comma-separated id list, passing over empty items: "3,,7" gives 3 and 7. An item that
// does not start with a number makes std::stoi throw.
std::vector<int> idsOf(const std::string& text) {
    std::vector<int> out;
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ','))
        if (!item.empty()) out.push_back(std::stoi(item));
    return out;
}

}  // namespace

bool CityDemo::installBundles() {
    const fs::path from = fs::path(engine::Engine::current().options().scenesDir) / bundleFolder;
    const fs::path to = GameWork::Util::DataPath();
    std::error_code ec;
    // Checked before anything is written, so a missing build leaves the data folder as it was.
    if (!fs::exists(from / kManifest, ec)) {
        Log::error("CityDemo: no city bundles in " + from.lexically_normal().string() +
                   " (build the nh_city_bundles target)");
        return false;
    }
    fs::create_directories(to, ec);
    for (const auto& entry : fs::directory_iterator(from, ec)) {
        if (!entry.is_regular_file()) continue;
        const fs::path target = to / entry.path().filename();
        // Files are compared by content hash, not by date, so a repeated start copies only what
        // differs.
        if (fs::exists(target, ec) &&
            engine::Md5::ofFile(target.string()) == engine::Md5::ofFile(entry.path().string()))
            continue;
        // The copy is made under a temporary name in the same folder and then renamed. An
        // interrupted or failed copy therefore never leaves a half-written bundle under the real
        // name.
        const fs::path part = target.string() + ".part";
        fs::copy_file(entry.path(), part, fs::copy_options::overwrite_existing, ec);
        if (!ec) fs::rename(part, target, ec);
        // Catches a failure of either the copy or the rename. Files installed before it stay, and
        // the next start skips them.
        if (ec) {
            Log::error("CityDemo: cannot install " + entry.path().filename().string() + ": " + ec.message());
            return false;
        }
    }
    return true;
}

void CityDemo::Start() {
    if (!installBundles()) return;
    auto* resources = GameWork::ResourceManager::Instance();
    resources->Initialize(kManifest);
    auto prefab = resources->LoadPrefab("cityprefab", "City");
    if (!prefab) {
        Log::error("CityDemo: the city template did not load");
        return;
    }
    engine::GameObject* root = prefab->Instantiate();
    city_ = root ? root->GetComponent<CityMap>() : nullptr;
    if (!city_) Log::error("CityDemo: the city template has no CityMap");
}

// The gameplay code's rule, in short: a building is as warm as its
// distance to the nearest working boiler allows.
void CityDemo::heatFromBoilers() {
    const auto boilers = idsOf(city_->GetBoilerIds());
    std::vector<std::pair<float, float>> working;
    for (size_t i = 0; i < boilers.size(); ++i) {
        // Compares the position in the boiler list, not the building id: the second boiler listed
        // is the cold one.
        const bool on = int(i) != kColdBoilerIndex;
        city_->SetBoilerWorking(boilers[i], on);
        // Distances run to a point one unit past the boiler's position on both axes. A boiler at
        // (20, 20) counts as (21, 21), so a building at (24, 25) is 5 away and gets level 2.
        if (CityBuilding* b = city_->building(boilers[i]); b && on)
            working.push_back({b->pos_x + 1.0f, b->pos_y + 1.0f});
    }
    for (int id : idsOf(city_->GetBuildingIds())) {
        CityBuilding* b = city_->building(id);
        if (!b || b->typeID == 1) continue;
        // Stays this large when no boiler works, which puts every building handled here at level
        // 4.
        float d = 1e9f;
        for (auto [x, y] : working) d = std::min(d, std::hypot(b->pos_x - x, b->pos_y - y));
        city_->SetHeatLevel(id, d < 4 ? 1 : d < 7 ? 2 : d < 10 ? 3 : 4);
    }
    // Called once, after all the levels are in.
    city_->RefreshHeat();
}

// Moves the camera to the spot at once but leaves the zoom to the camera control, which receives
// the target size and speed. Either part is skipped if the city lacks it.
void CityDemo::look(float x, float y, float size, float speed) {
    if (engine::Camera* cam = city_->camera()) cam->transform()->setLocalPosition({x, y, -500});
    if (auto* ctrl = city_->cameraCtrl()) {
        ctrl->State = GameWork::CameraState::PlayStory;
        ctrl->sacleCameraSize = size;
        ctrl->scaleSpeed = speed;
        ctrl->scaleLerpMode = 1;
    }
}

void CityDemo::Update() {
    if (!city_) return;
    // Counts only updates that have a city, so the script starts at 1 however long loading took.
    // Each step matches one exact number and runs once.
    ++frame_;
    CityMap& c = *city_;
    switch (frame_) {
        case 1: {
            look(62.4f, 0.6f, 16, 0);
            c.SetDay(true);
            c.SetWeather(CityMap::LightSnow);
            heatFromBoilers();
            // Stocks of a few homes round the middle, one running low.
            int n = 0;
            // n numbers only the homes that pass the filter, those within 4 units of (24, 24) on
            // each axis. Homes 0, 4, 8 get one bar, 2, 6, 10 get two, and odd ones none. Home 4 is
            // the low one, passing 4 where home 0 passes 40.
            for (int id : idsOf(c.GetBuildingIds())) {
                CityBuilding* b = c.building(id);
                if (!b || b->typeID == 1 || std::abs(b->pos_x - 24) > 4 || std::abs(b->pos_y - 24) > 4 ||
                    c.underConstruction(id))
                    continue;
                if (n % 4 == 0) c.SetProgress(id, n % 8 ? 0 : 2, n == 4 ? 4 : 40 + 3 * n, 60, 0.2f);
                else if (n % 4 == 2) c.SetProgress2(id, 0, 50, 60, 0.3f, 1, 20 + 5 * n, 60, 0.1f);
                ++n;
            }
            // Only buildings that own a "Site" child can be shown under construction here. This
            // runs after the stock bars, whose filter asks about construction.
            for (int id : idsOf(c.GetBuildingIds()))
                if (CityBuilding* b = c.building(id);
                    b && b->child("Site") && std::abs(b->pos_x - 22) < 6 && std::abs(b->pos_y - 22) < 6) {
                    c.SetConstruction(id, true);
                    c.SetProgress(id, 1, 35, 100, 0);
                }
            break;
        }
        // Each change waits some frames past its Shots value, so the frame with that very number
        // still shows the scene before it.
        case CityDemo::Shots::Day + 10: {
            c.SetDay(false);
            c.SetWeather(CityMap::HeavySnow);
            // The cold buildings snow in over the next seconds.
            for (int id : idsOf(c.GetBuildingIds()))
                if (CityBuilding* b = c.building(id); b && b->typeID != 1) {
                    // Picks a circle of radius 9 round (24, 12), plus every id divisible by 5
                    // wherever it stands.
                    const float d = std::hypot(b->pos_x - 24.0f, b->pos_y - 12.0f);
                    if (d < 9 || (id % 5 == 0)) c.SetBuildingSnow(id, true, true);
                }
            break;
        }
        case CityDemo::Shots::Night + 20:
            c.SetDay(true);
            c.SetWeather(CityMap::Clear);
            // Shows the levels worked out on frame 1; nothing in this script computes them again.
            c.ShowHeatMap(true);
            break;
        case CityDemo::Shots::HeatMap + 20:
            c.ShowHeatMap(false);
            c.SetWeather(CityMap::RainAndIce);
            break;
        case CityDemo::Shots::Rain + 20:
            c.SetWeather(CityMap::LightSnow);
            // The closing view goes to size 7 at speed 3, where the opening one asked for size 16
            // at speed 0.
            look(59.2f, 6.6f, 7, 3);
            break;
        default:
            break;
    }
}

void CityDemo::bindMembers(engine::ClassBinder<CityDemo>& b) {
    b.field("bundleFolder", &CityDemo::bundleFolder).doc("The folder the demo city's bundles are read from.");
}

NH_REGISTER_CLASS(CityDemo, "CityDemo", engine::Behaviour);
