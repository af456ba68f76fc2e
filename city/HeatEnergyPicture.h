// The city's heat overlay: a marker on every cell of the blocks the
// gameplay code added, coloured in four levels by the distance to the
// nearest working heat source, and a tint on each building's sprite by its
// heat level while the overlay is open. The rules (which building heats,
// which boiler works) stay with the gameplay code; this only draws them.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "city/BuildingHeatData.h"
#include "city/HeatNode.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Color.h"

namespace GameWork {

class HeatEnergyPicture : public engine::Behaviour {
public:
    engine::Handle<engine::GameObject> go_HeatPicRoot;
    std::vector<engine::Color> NodeColors;
    std::vector<engine::Color> buildingColors;
    std::vector<float> bigCfgs;
    std::vector<float> littleCfgs;
    std::vector<int> engerCfgs;
    std::vector<std::shared_ptr<BuildingHeatData>> heatList;
    std::vector<std::shared_ptr<BuildingHeatData>> buildingList;

    void Init(const std::string& bigCfg, const std::string& littleCfg, const std::string& engerCfg);
    void AddBigNode(int bigX, int bigY);
    void SetHeatData(int bID, int typeID, int x, int y, int heatLevel, int level,
                     engine::Handle<engine::SpriteRenderer> render);
    void SetGuoluIsValid(int bID, bool isValid);
    void Refresh();
    void Open();
    void Hide();
    bool IsOpen() const { return isOpen; }

    // Read-only view of the markers for tools and tests.
    const HeatNode* nodeAt(int id) const;
    size_t nodeCount() const { return nodeMap.size(); }

    // Scene data gives the colour lists as hex texts.
    engine::StringList nodeColorsHex() const;
    void setNodeColorsHex(engine::StringList v);
    engine::StringList buildingColorsHex() const;
    void setBuildingColorsHex(engine::StringList v);

    static void bindMembers(engine::ClassBinder<HeatEnergyPicture>& b);

protected:
    void Start() override;

private:
    engine::Color nodeColor(int level) const;
    std::shared_ptr<BuildingHeatData> findBuilding(int bID) const;
    void tintBuildings();
    void setRootActive(bool active);

    bool isOpen = false;
    std::unordered_map<int, HeatNode> nodeMap;
    // Marker ids in the order they were added, so Refresh visits them stably.
    std::vector<int> nodeOrder;
    // The markers by cell over the box they span (row by row from its
    // lower corner), with their levels during a Refresh; remade when
    // markers are added. Empty when the box is too sparse to be worth it.
    void buildGrid();
    bool gridStale_ = true;
    int gridX_ = 0, gridY_ = 0, gridW_ = 0, gridH_ = 0;
    std::vector<HeatNode*> grid_;
};

}  // namespace GameWork
