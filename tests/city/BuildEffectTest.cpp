/*
 * Drives an object that pauses, moves to one end, pauses and moves back, showing one of three
 * looks for the phase it is in. The fixture sets a step of 0.25 s, so pauses and moves take a
 * known number of frames. A phase changes at the end of a frame's work, and its look follows in
 * the next frame.
 */
#include "city/BuildEffect.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

class BuildEffectTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        startEngine({.step = 0.25});
        auto* go = GameObject::Create("Crane");
        looks[0] = GameObject::Create("Back");
        looks[1] = GameObject::Create("Out");
        looks[2] = GameObject::Create("Pause");
        fx = go->AddComponent<BuildEffect>();
        fx->state1 = looks[0];
        fx->state2 = looks[1];
        fx->state3 = looks[2];
    }
    Vector3 pos() { return fx->transform()->localPosition(); }
    // Gives the number of the one visible look, 1 to 3. With none visible it gives 0 and with
    // several the negative count, so two looks at once read as -2 and match no phase.
    int shown() {
        int n = 0, which = 0;
        for (int i = 0; i < 3; ++i)
            if (looks[i]->activeSelf()) ++n, which = i + 1;
        return n == 1 ? which : -n;
    }
    BuildEffect* fx = nullptr;
    GameObject* looks[3] = {};
};

TEST_F(BuildEffectTest, PausesMovesOutPausesMovesBack) {
    fx->endPos = {1, 0, 0};
    frames(1);  // Start + first Update: pause at begPos
    EXPECT_EQ(shown(), 3);
    EXPECT_EQ(pos(), (Vector3{0, 0, 0}));
    // The pause needs more than 1 s: four frames make exactly 1.0, which is not enough, and the
    // fifth makes 1.25.
    frames(4);  // 1 s pause ends (time > 1 after the 5th frame)
    EXPECT_EQ(fx->state, 2);
    frames(4);  // 0.25 per frame: arrives within 0.1 and snaps
    EXPECT_EQ(fx->state, 3);
    EXPECT_EQ(pos(), (Vector3{1, 0, 0}));
    frames(5);
    EXPECT_EQ(fx->state, 1);
    frames(1);
    EXPECT_EQ(shown(), 1);
    frames(3);
    EXPECT_EQ(fx->state, 3);
    EXPECT_EQ(pos(), (Vector3{0, 0, 0}));
}

// Both ends are left at their default, the origin, so each move has no distance to cover.
TEST_F(BuildEffectTest, EqualEndsAlternatePauseAndPhaseOne) {
    frames(5);
    EXPECT_EQ(fx->state, 1) << "at endPos already: back towards begPos";
    frames(1);
    EXPECT_EQ(fx->state, 3) << "zero distance arrives at once";
    EXPECT_EQ(pos(), (Vector3{0, 0, 0}));
}

TEST_F(BuildEffectTest, LongStepsOvershootAndTurnBack) {
    fx->endPos = {1, 0, 0};
    fx->moveSpeed = 1.6f;  // 0.4 per frame: 0.4, 0.8, 1.2, 0.8 ... never within 0.1 of 1
    frames(5);
    ASSERT_EQ(fx->state, 2);
    frames(3);
    EXPECT_EQ(fx->state, 2);
    EXPECT_NEAR(pos().x, 1.2f, 1e-5f);
    frames(1);
    EXPECT_NEAR(pos().x, 0.8f, 1e-5f);
}

TEST_F(BuildEffectTest, SceneDataSetsPositionsAsText) {
    const auto* info = ClassDB::find("BuildEffect");
    ASSERT_NE(info, nullptr);
    // Two numbers are enough, with z taken as 0; text that is no vector is logged and leaves the
    // old value.
    EXPECT_TRUE(info->fields.at("endPos").set(fx, std::string("2,3")));
    EXPECT_EQ(fx->endPos, (Vector3{2, 3, 0}));
    EXPECT_TRUE(info->fields.at("begPos").set(fx, std::string("1, 2, 3")));
    EXPECT_EQ(fx->begPos, (Vector3{1, 2, 3}));
    info->fields.at("begPos").set(fx, std::string("nope"));
    EXPECT_EQ(fx->begPos, (Vector3{1, 2, 3}));
    EXPECT_TRUE(expectedError("BuildEffect.begPos: \"nope\" is not a vector"));
}

}  // namespace
