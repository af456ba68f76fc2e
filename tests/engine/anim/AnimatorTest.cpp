/*
 * Plays animation clips on objects built from JSON and checks the poses frame by frame. Two
 * players are covered: the Animator, whose controller moves between states on parameters, triggers
 * and exit times, and the simpler Animation, which plays one clip. Each frame advances the game
 * time by 0.1 s, so the expected values follow from the number of frames, the curve and the speed.
 * Parameters set by a test take effect in the next frame. The last test covers curves and
 * gradients as plain component fields.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/anim/Gradient.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// A character: the animator on the root, a "Torch" child that a state shows.
constexpr const char* Character = R"({"objects": [{"name": "Npc", "children": [{"name": "Torch", "active": false}],
  "components": [{"type": "Engine.Animator", "fields": {"controller": {
    "parameters": [{"name": "moveState", "type": "Int", "default": 1}, {"name": "torch", "type": "Bool"},
                   {"name": "speed", "type": "Float", "default": 0.5}, {"name": "wave", "type": "Trigger"}],
    "defaultState": "Idle",
    "states": [
      {"name": "Idle", "clip": {"loop": true, "curves": [
          {"type": "Engine.Transform", "property": "localScale.y", "keys": [[0, 1, 1, 1], [1, 2, 1, 1]]}]}},
      {"name": "Walk", "clip": {"loop": true, "curves": [
          {"type": "Engine.Transform", "property": "localPosition.x", "keys": [[0, 0, 10, 10], [1, 10, 10, 10]]}]}},
      {"name": "Wave", "speed": 2, "clip": {"length": 1, "curves": [
          {"path": "Torch", "type": "Engine.GameObject", "property": "active", "keys": [[0, 1], [1, 1]]}]}},
      {"name": "Fast", "clip": {"length": 1}}],
    "transitions": [
      {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "moveState", "mode": "Equals", "threshold": 2}]},
      {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "moveState", "mode": "NotEqual", "threshold": 2}]},
      {"from": "Any", "to": "Wave", "conditions": [{"parameter": "wave", "mode": "If"}]},
      {"from": "Wave", "to": "Idle", "hasExitTime": true, "exitTime": 1},
      {"from": "Idle", "to": "Fast", "conditions": [{"parameter": "speed", "mode": "Greater", "threshold": 0.8},
                                                    {"parameter": "torch", "mode": "If"}]}]}}}]}]})";

class AnimatorTest : public testsupport::EngineTest {
protected:
    // Builds a fresh character for each test. It starts in Idle, with the parameters at the
    // controller's defaults.
    Animator* character() {
        engine().instantiateSceneData(nlohmann::json::parse(Character));
        return GameObject::Find("Npc")->GetComponent<Animator>();
    }
};

TEST_F(AnimatorTest, ParametersDriveTransitionsBetweenClipStates) {
    Animator* a = character();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->controller().states.size(), 4u);
    Transform* t = a->transform();
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_EQ(a->GetInteger("moveState"), 1) << "defaults from the controller";
    EXPECT_FLOAT_EQ(a->GetFloat("speed"), 0.5f);

    frames(3);  // Idle plays its clip on game time: 0.3 s in
    // The keys run from 1 to 2 within one second with slopes of 1, so the curve is a straight line
    // and 0.3 s gives 1.3.
    EXPECT_NEAR(t->localScale().y, 1.3f, 1e-5f);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.3f, 1e-5f);

    // Meets the Idle to Walk condition, but nothing moves before the next frame.
    a->SetInteger("moveState", 2);
    frames(1);  // Walk from time 0, one frame in
    EXPECT_EQ(a->currentStateName(), "Walk");
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo().IsName("Walk"));
    // Walk moves 10 units a second. The frame that makes the transition also advances the new
    // state, so x is already 1.
    EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-5f);
    frames(2);
    EXPECT_NEAR(t->localPosition().x, 3.0f, 1e-5f);

    // Any value other than 2 leaves Walk. 3 also keeps Idle from returning there, so the checks
    // below concern the Fast transition alone.
    a->SetInteger("moveState", 3);
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Idle");

    // Both conditions must hold.
    a->SetFloat("speed", 0.9f);
    frames(1);
    // A speed of 0.9 passes the threshold of 0.8, but torch is still false.
    EXPECT_EQ(a->currentStateName(), "Idle");
    a->SetBool("torch", true);
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Fast");
}

TEST_F(AnimatorTest, TriggersAreConsumedAndExitTimeReturns) {
    Animator* a = character();
    // The torch starts inactive and is looked up through its parent's transform.
    GameObject* torch = GameObject::Find("Npc")->transform()->Find("Torch")->gameObject();
    a->SetTrigger("wave");
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Wave");
    EXPECT_TRUE(torch->activeSelf()) << "the clip shows the child";
    // One frame of 0.1 s at speed 2 in a clip of length 1 gives 0.2.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo().normalizedTime, 0.2f, 1e-5f) << "state speed 2";
    // Brings the normalised time to 0.8, still short of the exit time.
    frames(3);
    EXPECT_EQ(a->currentStateName(), "Wave") << "the trigger fired once, not every frame";
    frames(2);  // normalised time reaches 1: back to Idle through the exit time
    EXPECT_EQ(a->currentStateName(), "Idle");

    // A trigger no transition can use stays set until reset.
    a->SetInteger("moveState", 2);
    frames(1);
    a->ResetTrigger("wave");
    a->SetTrigger("wave");
    // The last call before the frame is a reset, so the transition from any state to Wave finds no
    // trigger and Walk goes on.
    a->ResetTrigger("wave");
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Walk");
}

TEST_F(AnimatorTest, PlayRestartsAStateAndTimeScaleZeroHoldsIt) {
    Animator* a = character();
    Transform* t = a->transform();
    a->SetInteger("moveState", 2);  // keeps Walk from going back to Idle
    a->Play("Walk");
    frames(4);
    // Four frames from the start of Walk at 1 unit a frame.
    EXPECT_NEAR(t->localPosition().x, 4.0f, 1e-5f);
    a->Play("Walk");  // from time 0 again
    frames(1);
    EXPECT_NEAR(t->localPosition().x, 1.0f, 1e-5f);
    // Two frames later x is 2 and not 3, so the state did restart.
    a->PlayHash(0, -1, 0);  // hash 0: the current state restarts
    frames(2);
    EXPECT_NEAR(t->localPosition().x, 2.0f, 1e-5f);
    // The last argument is the normalised start time: half the clip is x = 5, and the frame after
    // it adds 1.
    a->Play("Walk", -1, 0.5f);
    frames(1);
    EXPECT_NEAR(t->localPosition().x, 6.0f, 1e-5f);

    // Frames still run at time scale 0 but add no time, so the pose holds instead of resetting.
    Time::setTimeScale(0);
    frames(3);
    EXPECT_NEAR(t->localPosition().x, 6.0f, 1e-5f);
    Time::setTimeScale(1);
    // The animator's own speed doubles the step: 6 + 2 * 0.1 * 10 = 8.
    a->speed = 2;
    frames(1);
    EXPECT_NEAR(t->localPosition().x, 8.0f, 1e-5f);
    // The layer argument -1 and the hash 0 used above must be accepted without a warning.
    EXPECT_TRUE(log_.lines(LogLevel::Warning).empty());
}

TEST_F(AnimatorTest, MissingNamesWarnAndReEnablingRebinds) {
    Animator* a = character();
    a->SetInteger("nope", 3);
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "Parameter 'nope' does not exist."));
    // The parameter is an Int, so the call warns and the value stays at its default of 1.
    a->SetBool("moveState", true);
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "Parameter type 'moveState' does not match."));
    EXPECT_EQ(a->GetInteger("moveState"), 1);
    a->Play("Swim");
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "Animator.Play: no state"));
    // An unknown state name leaves the current state playing.
    EXPECT_EQ(a->currentStateName(), "Idle");

    a->SetInteger("moveState", 2);
    frames(1);
    EXPECT_EQ(a->currentStateName(), "Walk");
    a->gameObject()->SetActive(false);
    frames(2);
    a->gameObject()->SetActive(true);
    // Checked without a frame in between: switching the object on again is enough to return to the
    // default state and the default parameters, and Walk and moveState 2 are lost.
    EXPECT_EQ(a->currentStateName(), "Idle");
    EXPECT_EQ(a->GetInteger("moveState"), 1);
}

TEST_F(AnimatorTest, BadControllerDataIsRefusedWithAReason) {
    // The cases cover names that point nowhere, a duplicate state, an unknown parameter type, an
    // incomplete curve and values of the wrong JSON type. Each must be refused as a whole and give
    // a reason.
    for (const char* bad :
         {R"({"states": [{"name": "A"}], "defaultState": "B"})", R"({"states": [{"name": "A"}, {"name": "A"}]})",
          R"({"parameters": [{"name": "p", "type": "Colour"}]})",
          R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "Z"}]})",
          R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "conditions": [{"parameter": "q"}]}]})",
          R"({"states": [{"name": "A", "clip": {"curves": [{"type": "Engine.Transform"}]}}]})",
          R"({"states": [{"name": 5}]})",
          R"({"states": [{"name": "A"}], "transitions": [{"to": "A", "hasExitTime": "yes"}]})", "[1, 2]"}) {
        std::string error;
        EXPECT_FALSE(AnimatorController::fromJson(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
    // From scene data the field keeps its value and the loader warns.
    engine().instantiateSceneData(nlohmann::json::parse(
        R"({"objects": [{"name": "X", "components": [{"type": "Engine.Animator", "fields": {"controller": {"states": 3}}}]}]})"));
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "Animator.controller does not fit"));
    // The component is still created, only with the controller it had by default.
    Animator* a = GameObject::Find("X")->GetComponent<Animator>();
    frames(1);  // no states: nothing to play, nothing breaks
    EXPECT_EQ(a->currentStateName(), "");
}

TEST_F(AnimatorTest, LegacyPlayerPlaysOnceLoopsAndPingPongs) {
    engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [{"name": "Flag",
      "components": [{"type": "Engine.Animation", "fields": {"clip": {"curves": [
        {"type": "Engine.Transform", "property": "localEulerAngles.z", "keys": [[0, 0, 90, 90], [1, 90, 90, 90]]}]}}}]}]})"));
    auto* anim = GameObject::Find("Flag")->GetComponent<Animation>();
    ASSERT_NE(anim, nullptr);
    Transform* t = anim->transform();
    EXPECT_TRUE(anim->isPlaying()) << "plays automatically";
    // The curve rises 90 degrees in one second, so five frames give 45.
    frames(5);
    EXPECT_NEAR(t->localEulerAngles().z, 45, 1e-3f);
    // Eleven frames make 1.1 s, past the end of the clip; the pose is held at 90 and does not
    // overshoot.
    frames(6);  // once: ends at the last key and stops there
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_NEAR(t->localEulerAngles().z, 90, 1e-3f);

    anim->wrapMode = WrapMode::Loop;
    // Play starts from time 0. After 13 frames the loop stands at 1.3 - 1 = 0.3 s, which is 27
    // degrees.
    anim->Play();
    frames(13);
    EXPECT_TRUE(anim->isPlaying());
    EXPECT_NEAR(t->localEulerAngles().z, 27, 1e-3f);
    anim->wrapMode = WrapMode::PingPong;
    // Starts over although the loop is still playing. At 1.3 s the clip runs backwards and stands
    // at 2 - 1.3 = 0.7 s, which is 63 degrees; without the restart it would be elsewhere.
    anim->Play();
    frames(13);
    EXPECT_NEAR(t->localEulerAngles().z, 63, 1e-3f);
    anim->Stop();
    frames(2);
    EXPECT_NEAR(t->localEulerAngles().z, 63, 1e-3f) << "a stopped clip leaves the pose";
}

// Curves and colour ramps are ordinary fields for scene data.
class Glow : public Behaviour {
public:
    AnimationCurve pulse;
    Gradient tint;
    // Each field call returns the binder, so the bindings can be chained.
    static void bindMembers(ClassBinder<Glow>& b) { b.field("pulse", &Glow::pulse).field("tint", &Glow::tint); }
};
NH_REGISTER_CLASS(Glow, "Tests.Glow", Behaviour);

TEST_F(AnimatorTest, CurveAndRampFieldsFromSceneData) {
    // Keys of the pulse curve hold just a time and a value; without slopes they are flat.
    engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [{"name": "Lamp", "components": [
      {"type": "Tests.Glow", "fields": {"pulse": [[0, 1], [0.2, 1.2], [0.4, 1]],
        "tint": {"colorKeys": [{"color": [1, 0.5, 0], "time": 0}, {"color": [1, 1, 1], "time": 1}],
                 "alphaKeys": [{"alpha": 0, "time": 0}, {"alpha": 1, "time": 1}]}}}]}]})"));
    auto* g = GameObject::Find("Lamp")->GetComponent<Glow>();
    ASSERT_NE(g, nullptr);
    EXPECT_NEAR(g->pulse.Evaluate(0.2f), 1.2f, 1e-6f);
    EXPECT_NEAR(g->pulse.Evaluate(0.1f), 1.1f, 1e-6f);  // flat keys: the Hermite midpoint
    // Halfway between the colour keys, green is the mean of 0.5 and 1. Alpha has keys of its own
    // and is blended separately, from 0 to 1.
    EXPECT_NEAR(g->tint.Evaluate(0.5f).g, 0.75f, 1e-6f);
    EXPECT_NEAR(g->tint.Evaluate(0.5f).a, 0.5f, 1e-6f);
    // A field that did not fit would keep its default and log a warning, so an empty list shows
    // that both were taken.
    EXPECT_TRUE(log_.lines(LogLevel::Warning).empty());
}

}  // namespace
