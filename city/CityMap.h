// The demo city's front door for gameplay code: the root component of the
// "City" object template. It wires the parts the template holds (buildings
// into the heat map and the light/snow control, boilers as heat sources,
// street lights, the weather and the bar widgets) and offers the few
// operations a game server's messages turn into: heat levels, boilers,
// day and night, weather, building progress, construction, snow on roofs.
// Each operation calls the public operations of the city components; this
// class keeps no rules of its own beyond mapping a weather number onto the
// weather levels. Unknown building ids are logged and ignored.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/Material.h"

class CityBuilding;
class LightAndSnowEffectCtrl;
class WeatherState;
class ScreenEffect;
class ScreenRain;
class BuildingTopProgressCtrl;
namespace GameWork {
class HeatEnergyPicture;
class MainCameraCtrl;
}  // namespace GameWork
namespace engine {
class Camera;
class SpriteRenderer;
class UIImage;
}  // namespace engine

class CityMap : public engine::Behaviour {
public:
    // Weather numbers of SetWeather.
    enum Weather { Clear = 0, LightSnow = 1, HeavySnow = 2, Rain = 3, RainAndIce = 4 };
    static constexpr int kDayState = 1, kNightState = 6;

    // Heat-map distance thresholds (see HeatEnergyPicture.Init) and the
    // 8 x 8 blocks that get markers, as "x,y" of their first cells.
    std::string bigCfg = "4;7;10";
    std::string littleCfg = "1.5;2.5;3.5";
    std::string engerCfg = "1;2;3";
    engine::StringList heatBlocks;

    void SetDay(bool isDay);
    void SetDayState(int state);
    void SetWeather(int weather);
    void SetHeatLevel(int bID, int heatLevel);
    void SetBoilerWorking(int bID, bool working);
    void RefreshHeat();
    void ShowHeatMap(bool open);
    void SetProgress(int bID, int resType, int value, int maxValue, float costSpeed);
    void SetProgress2(int bID, int resType1, int value1, int max1, float cost1, int resType2, int value2, int max2,
                      float cost2);
    void SetConstruction(int bID, bool building);
    void SetBuildingSnow(int bID, bool snow, bool fade);
    std::string GetBuildingIds();
    std::string GetBoilerIds();
    std::string GetBuildingCell(int bID);

    int weather() const { return weather_; }
    bool underConstruction(int bID) const { return sites_.count(bID) > 0; }
    CityBuilding* building(int bID) const;
    GameWork::HeatEnergyPicture* heatMap() const { return heat_.get(); }
    LightAndSnowEffectCtrl* lights() const { return lights_.get(); }
    WeatherState* weatherState() const { return weatherState_.get(); }
    ScreenRain* rain() const { return rain_.get(); }
    BuildingTopProgressCtrl* progress() const { return progress_.get(); }
    GameWork::MainCameraCtrl* cameraCtrl() const { return cameraCtrl_.get(); }
    engine::Camera* camera() const { return camera_.get(); }

    static void bindMembers(engine::ClassBinder<CityMap>& b);

protected:
    void Start() override { wire(); }
    void LateUpdate() override;

private:
    // Finds the parts and registers the buildings, once; every operation
    // calls it first, so a call made right after instantiating works.
    void wire();
    CityBuilding* known(int bID, const char* operation) const;
    void applyConstruction(CityBuilding& b, bool building);

    bool wired_ = false;
    int weather_ = Clear;
    bool heatOpen_ = false;
    std::map<int, engine::Handle<CityBuilding>> buildings_;
    std::set<int> sites_;
    engine::Handle<GameWork::HeatEnergyPicture> heat_;
    engine::Handle<LightAndSnowEffectCtrl> lights_;
    engine::Handle<WeatherState> weatherState_;
    engine::Handle<ScreenEffect> screenEffect_;
    engine::Handle<ScreenRain> rain_;
    engine::Handle<BuildingTopProgressCtrl> progress_;
    engine::Handle<GameWork::MainCameraCtrl> cameraCtrl_;
    engine::Handle<engine::Camera> camera_;
    engine::Handle<engine::UIImage> night_;
    engine::Handle<engine::SpriteRenderer> nightShade_;
    engine::MaterialPtr lightMaterial_, shadeMaterial_;
};
