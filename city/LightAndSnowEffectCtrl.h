// Fades the city's lights with day and night and the snow on single
// buildings. The gameplay code decides when day begins and which buildings
// are snowed in; this only times the fades by the frame time.
#pragma once

#include <map>
#include <vector>

#include "city/BuildingRenders.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/render/SpriteRenderer.h"

class LightAndSnowEffectCtrl : public engine::Behaviour {
public:
    float ChangeLightTime = 4.0f;

    void AddRoadLight(engine::Handle<engine::SpriteRenderer> light);
    void AddBuildRenders(int bid, engine::Handle<engine::SpriteRenderer> light,
                         engine::Handle<engine::SpriteRenderer> snow);
    void SetBuildingSnow(int bid, bool isSnow, bool isProcess);
    void SetDay(bool _IsDay);

    bool isDay() const { return IsDay; }
    size_t lightCount() const { return lightList.size(); }
    const BuildingRenders* buildingAt(int bid) const;

    static void bindMembers(engine::ClassBinder<LightAndSnowEffectCtrl>& b);

protected:
    void Update() override;

private:
    void CloseLight();
    void setLightsActive(bool active);

    bool IsDay = false;
    float time = 0;
    std::vector<engine::Handle<engine::SpriteRenderer>> lightList;
    std::map<int, BuildingRenders> buildRenderMap;
};
