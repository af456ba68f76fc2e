/*
 * Drives the city's walking components frame by frame and checks where they stand and which child
 * object they show. MoverTest builds a car or character with four direction and four turn
 * children, hands it a path through BegMove, and steps the engine until isMove drops, counting end
 * callbacks in a shared counter. NpcAnimCtrlTest builds a character from scene JSON and watches
 * its fields reach the animator. In both, a mover or controller needs one frame after creation
 * before its starting state can be relied on.
 */
#include "city/CarMoveCtrl.h"
#include "city/GameFuncs.h"
#include "city/NpcAnimCtrl.h"
#include "city/NpcMoveCtrl.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// Rows are the direction shown, columns the one wanted, and a nonzero entry numbers the turn
// object to show between them. Neighbours in the cycle 1-2-3-4-1 share one object both ways: 1->2
// and 2->1 give 1, 4->1 gives 4. Opposite pairs such as 1->3 give 0, so a reversal has no turn.
TEST(CityMoverTurns, TurnTable) {
    const int table[5][5] = {
        {0, 0, 0, 0, 0},  // nothing shown yet
        {0, 0, 1, 0, 4}, {0, 1, 0, 2, 0}, {0, 0, 2, 0, 3}, {0, 4, 0, 3, 0},
    };
    for (int shown = 0; shown <= 4; ++shown)
        for (int wanted = 1; wanted <= 4; ++wanted)
            if (shown != wanted)
                EXPECT_EQ(CityMover::TurnState(shown, wanted), table[shown][wanted]) << shown << "->" << wanted;
    EXPECT_EQ(CityMover::TurnState(7, 1), 0);
}

class MoverTest : public testsupport::EngineTest {
protected:
    // Places the object on the centre of the cell, hence the added halves, and fills both lists in
    // order, so that list index i stands for direction or turn i + 1. Each child gets its own
    // "effectOffect" mount, which the effect test looks up by that name.
    template <class T>
    T* make(const char* name, Vector2 cell) {
        auto* go = GameObject::Create(name);
        go->transform()->setPosition(GameFuncs::GetU3DPos(cell.x + 0.5f, cell.y + 0.5f));
        T* m = go->AddComponent<T>();
        for (int i = 1; i <= 4; ++i) {
            auto* d = GameObject::Create("dir" + std::to_string(i));
            d->transform()->SetParent(go->transform(), false);
            GameObject::Create("effectOffect")->transform()->SetParent(d->transform(), false);
            m->stateList.push_back(d);
            auto* t = GameObject::Create("turn" + std::to_string(i));
            t->transform()->SetParent(go->transform(), false);
            GameObject::Create("effectOffect")->transform()->SetParent(t->transform(), false);
            m->turnList.push_back(t);
        }
        m->eOnMoveEnd = [this] { ++ended; };
        return m;
    }
    // Gives the 1-based number of the first active direction object, or 0 when all four are
    // hidden, as they are during a turn.
    static int visibleDir(CityMover* m) {
        for (size_t i = 0; i < 4; ++i)
            if (m->stateList[i]->activeSelf()) return int(i) + 1;
        return 0;
    }
    static int visibleTurn(CityMover* m) {
        for (size_t i = 0; i < 4; ++i)
            if (m->turnList[i]->activeSelf()) return int(i) + 1;
        return 0;
    }
    int ended = 0;
};

TEST_F(MoverTest, SpeedIsRandomisedWithinTheSpread) {
    for (int i = 0; i < 20; ++i) make<CarMoveCtrl>("car", {1, 1});
    frames(1);
    // The search also returns the direction and turn children, which carry no tag either, so the
    // component check picks out the cars.
    for (auto* go : GameObject::FindGameObjectsWithTag("Untagged"))
        if (auto* m = go->GetComponent<CarMoveCtrl>()) {
            EXPECT_GE(m->moveSpeed, 0.25f);
            EXPECT_LE(m->moveSpeed, 0.35f);
        }
}

TEST_F(MoverTest, PathsHoldingOnlyTheCurrentCellEndInsideBegMove) {
    auto* car = make<CarMoveCtrl>("car", {5, 5});
    frames(1);
    EXPECT_EQ(car->pos_x, 5);
    // Entries equal to the current cell are skipped; nothing is left here, so the end callback
    // fires before BegMove returns. An empty list ends the same way, and so does a null one on an
    // idle mover, which also logs an error.
    car->BegMove(std::vector<Vector2>{{5, 5}, {5, 5}});
    EXPECT_FALSE(car->isMove);
    EXPECT_EQ(ended, 1);
    car->BegMove(std::vector<Vector2>{});
    EXPECT_EQ(ended, 2);
    car->BegMove(std::nullopt);
    EXPECT_TRUE(expectedError("tragetList = null 不能移动！"));
    EXPECT_EQ(ended, 2);
}

TEST_F(MoverTest, WalksCentreToCentreAndFacesByX) {
    startEngine({.step = 0.5});
    auto* car = make<CarMoveCtrl>("car", {5, 5});
    car->moveSpeed = 1.0f;
    // With no spread the speed stays at exactly 1; it has to be set before the first frame, when
    // the speed is randomised.
    car->rangeSpeedArea = 0;
    frames(1);
    car->BegMove(std::vector<Vector2>{{5, 5}, {6, 5}, {7, 6}});
    EXPECT_EQ(car->state, 4) << "leading current cell skipped; x + 1";
    EXPECT_EQ(car->target(), GameFuncs::GetU3DPos(6.5f, 5.5f));
    frames(1);
    EXPECT_EQ(visibleDir(car), 4) << "first direction after creation: no turn";
    EXPECT_EQ(visibleTurn(car), 0);
    // The cap of 40 frames keeps a mover that never arrives from hanging the test.
    for (int i = 0; i < 40 && car->isMove; ++i) {
        frames(1);
        EXPECT_EQ(car->realPos, (Vector2{float(car->pos_x), float(car->pos_y)}));
    }
    EXPECT_FALSE(car->isMove);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(car->pos_x, 7);
    EXPECT_EQ(car->pos_y, 6);
    EXPECT_EQ(car->state, 4) << "(6,5) -> (7,6) differs in both: x decides";
}

TEST_F(MoverTest, IdleTurnShowsTheTurnObjectForTurnTime) {
    startEngine({.step = 0.1});
    auto* car = make<CarMoveCtrl>("car", {2, 2});
    car->state = 1;
    frames(1);
    ASSERT_EQ(visibleDir(car), 1);
    car->state = 2;
    frames(1);
    // Going from 1 to 2 uses turn object 1, and the direction objects stay hidden meanwhile. At
    // 0.1 s a frame the turn is still up on the second frame and gives way to direction 2 on the
    // third, because the turn time must be exceeded, not just reached.
    EXPECT_EQ(visibleTurn(car), 1);
    EXPECT_EQ(visibleDir(car), 0);
    frames(1);
    EXPECT_EQ(visibleTurn(car), 1) << "0.2 s not yet exceeded";
    frames(1);
    EXPECT_EQ(visibleDir(car), 2);
    EXPECT_EQ(visibleTurn(car), 0);
    car->state = 4;  // reversal: no turn
    frames(1);
    EXPECT_EQ(visibleDir(car), 4);
}

TEST_F(MoverTest, WithdrawnPathEndsOnArrivalWithTheCallback) {
    startEngine({.step = 0.5});
    auto* npc = make<NpcMoveCtrl>("npc", {3, 3});
    npc->moveSpeed = 1.0f;
    npc->rangeSpeedArea = 0;
    frames(1);
    npc->BegMove(std::vector<Vector2>{{3, 4}, {3, 5}});
    frames(1);
    // Unlike on an idle mover, a null path here does not end the move at once: the rest of the
    // path is dropped, the character still walks to (3, 4), and the callback comes once, on
    // arrival. It never reaches (3, 5).
    npc->BegMove(std::nullopt);
    expectError("tragetList = null 不能移动！");
    EXPECT_TRUE(npc->isMove) << "keeps heading for its target";
    for (int i = 0; i < 10 && npc->isMove; ++i) frames(1);
    EXPECT_FALSE(npc->isMove);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(npc->pos_y, 4);
}

TEST_F(MoverTest, CharacterCarriesItsEffectToTheVisibleObject) {
    startEngine({.step = 0.1});
    auto* npc = make<NpcMoveCtrl>("npc", {3, 3});
    auto* glow = GameObject::Create("glow");
    // Starting far away shows that attaching resets the local position to zero instead of keeping
    // the world position.
    glow->transform()->setPosition({50, 50, 0});
    npc->effectObj = glow;
    npc->state = 1;
    frames(1);
    EXPECT_EQ(glow->transform()->parent(), npc->stateList[0]->transform()->Find("effectOffect"));
    EXPECT_EQ(glow->transform()->localPosition(), (Vector3{0, 0, 0}));
    npc->state = 2;
    frames(1);
    EXPECT_EQ(glow->transform()->parent(), npc->turnList[0]->transform()->Find("effectOffect"));
}

}  // namespace

namespace {

class NpcAnimCtrlTest : public testsupport::EngineTest {
protected:
    // A character whose animator declares the four parameters, on a child "Body".
    NpcAnimCtrl* make() {
        // The animator's defaults of 5 for dragState and true for install differ from the
        // component's own 0 and false, so a missing push would show. The float "speed" is there
        // for the pass-through calls.
        engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [{"name": "Npc",
          "components": [{"type": "NpcAnimCtrl", "fields": {"moveState": 3, "torch": true, "anim": {"ref": "Npc/Body"}}}],
          "children": [{"name": "Body", "components": [{"type": "Engine.Animator", "fields": {"controller": {
            "parameters": [{"name": "moveState", "type": "Int"}, {"name": "dragState", "type": "Int", "default": 5},
                           {"name": "torch", "type": "Bool"}, {"name": "install", "type": "Bool", "default": true},
                           {"name": "speed", "type": "Float"}]}}}]}]}]})"));
        return GameObject::Find("Npc")->GetComponent<NpcAnimCtrl>();
    }
};

TEST_F(NpcAnimCtrlTest, PushesTheFourValuesAtStart) {
    NpcAnimCtrl* ctrl = make();
    Animator* anim = ctrl->anim.get();
    ASSERT_TRUE(anim);
    frames(1);
    EXPECT_EQ(anim->GetInteger("moveState"), 3);
    EXPECT_EQ(anim->GetInteger("dragState"), 0);  // the field's default, over the animator's 5
    EXPECT_TRUE(anim->GetBool("torch"));
    EXPECT_FALSE(anim->GetBool("install"));
    // The pass-through calls reach the same parameters.
    ctrl->SetFloat("speed", 0.25f);
    EXPECT_FLOAT_EQ(ctrl->GetFloat("speed"), 0.25f);
    ctrl->SetInt("dragState", 2);
    EXPECT_EQ(anim->GetInteger("dragState"), 2);
}

TEST_F(NpcAnimCtrlTest, ARequestWhileHiddenWaitsUntilShown) {
    NpcAnimCtrl* ctrl = make();
    Animator* anim = ctrl->anim.get();
    frames(1);
    // Hiding the character stops the controller along with the animator; hiding just the body
    // leaves the controller active, and it must then hold the request itself.
    for (GameObject* hidden : {ctrl->gameObject(), anim->gameObject()}) {
        SCOPED_TRACE(hidden->name());
        hidden->SetActive(false);
        ctrl->dragState = 4;
        ctrl->install = true;
        ctrl->bSet = true;
        frames(2);
        EXPECT_TRUE(ctrl->bSet);  // nothing pushed while hidden
        hidden->SetActive(true);
        frames(1);
        EXPECT_FALSE(ctrl->bSet);
        // Showing rebinds the animator to its defaults; the push sets all four again.
        EXPECT_EQ(anim->GetInteger("dragState"), 4);
        EXPECT_TRUE(anim->GetBool("install"));
        EXPECT_EQ(anim->GetInteger("moveState"), 3);
        // Puts the fields back, so the second round's 4 and true again differ from what was pushed
        // last.
        ctrl->dragState = 0;
        ctrl->install = false;
        ctrl->bSet = true;
        frames(1);
    }
}

}  // namespace
