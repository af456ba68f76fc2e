// What vehicles and characters share: walking a path of cells from centre
// to centre, facing one of four directions with a short turn look between
// neighbouring ones, a callback at the end of the path, and the cell the
// mover stands in published every frame. CarMoveCtrl and NpcMoveCtrl add
// only what differs.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "city/LogicCellCache.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/math/Vector3.h"

class CityMover : public engine::Behaviour {
public:
    int state = 0;
    float turnTime = 0.2f;
    float moveSpeed = 0.3f;
    float rangeSpeedArea = 0.05f;
    bool isMove = false;
    std::vector<engine::Handle<engine::GameObject>> stateList;
    std::vector<engine::Handle<engine::GameObject>> turnList;
    std::function<void()> eOnMoveEnd;
    engine::Vector2 realPos;
    int pos_x = 0;
    int pos_y = 0;

    // No list (nullopt) logs and clears the path.
    void BegMove(std::optional<std::vector<engine::Vector2>> _list);
    virtual void OnMoveEnd();

    // Turn state for a change from the shown direction to the wanted one.
    static int TurnState(int shown, int wanted);
    int shownDirection() const { return animState; }
    engine::Vector3 target() const { return targetV3; }

    static void bindMembers(engine::ClassBinder<CityMover>& b);

protected:
    void Start() override;
    void Update() override;
    // The direction or turn object that just became visible.
    virtual void OnShown(engine::GameObject*) {}

private:
    void chooseTarget();
    void face(float dt);
    void showDirection();
    void showTurn();
    engine::StringList pathText() const;
    engine::StringList stateNames() const;
    void setStateNames(engine::StringList v);
    engine::StringList turnNames() const;
    void setTurnNames(engine::StringList v);
    void resolveChildren(const engine::StringList& paths, std::vector<engine::Handle<engine::GameObject>>& out);
    void setPathText(engine::StringList v);

    int animState = 0;
    int turnState = 0;
    float time = 0;
    engine::Vector3 targetV3;
    int moveIndex = 0;
    std::optional<std::vector<engine::Vector2>> targetList;
    engine::Transform* transform_ = nullptr;
    LogicCellCache cell_;
};
