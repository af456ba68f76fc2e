// Keeps a bar widget above each building that uses resources: one or two
// fill bars draining in real time from the stock the gameplay code
// reported, with a short fill-up after each report and a blink when low.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "city/TopProgressCtrl.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"

class BuildingTopProgressCtrl : public engine::Behaviour {
public:
    engine::ObjectTemplatePtr prefeabProcess1;
    engine::ObjectTemplatePtr prefeabProcess2;
    std::vector<engine::SpritePtr> resTypeSprites;

    void SetData1(int bID, int resType1, int resValue1, int resMaxValue1, float costSpeed1);
    void SetData2(int bID, int resType1, int resValue1, int resMaxValue1, float costSpeed1, int resType2, int resValue2,
                  int resMaxValue2, float costSpeed2);
    void SetPos(int bID, engine::Vector3 pos);

    const TopProgressCtrl* recordOf(int bID) const;

    // Scene data names the templates and icons as "bundle:asset".
    std::string prefab1Name() const { return prefabNames_[0]; }
    void setPrefab1Name(std::string v);
    std::string prefab2Name() const { return prefabNames_[1]; }
    void setPrefab2Name(std::string v);
    engine::StringList resTypeSpriteNames() const;
    void setResTypeSpriteNames(engine::StringList v);

    static void bindMembers(engine::ClassBinder<BuildingTopProgressCtrl>& b);

protected:
    void Update() override;
    void LateUpdate() override;

private:
    TopProgressCtrl* recordFor(int bID, const engine::ObjectTemplatePtr& prefab, int resType1, int resType2);

    std::map<int, TopProgressCtrl> ctrlMap;
    std::string prefabNames_[2];
    // World points of widgets on a screen-space canvas, followed on screen.
    std::map<int, engine::Vector3> worldPos_;
    void placeOnScreen(int bID, engine::Vector3 pos);
};
