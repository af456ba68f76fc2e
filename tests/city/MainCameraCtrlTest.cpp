/*
 * Feeds scripted mouse and touch input to a camera controller and checks the camera's position,
 * its size and the glide velocity. start builds the engine, a camera and the controller, and feed
 * then installs the input. The number that begins an input line is a frame counted from start, not
 * from the feed call, so enough frames must run to reach an event before its effect can be
 * checked. Panning, zooming and building placement act on one camera, and some tests check that it
 * stays put while another mode is active.
 */
#include "city/MainCameraCtrl.h"

#include "city/GameFuncs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using GameWork::CameraState;
using GameWork::MainCameraCtrl;

namespace {

class CameraCtrlTest : public testsupport::EngineTest {
protected:
    // Called by the tests instead of SetUp, because the step and platform differ between them.
    // Calling it again replaces cam and ctrl, so pointers kept from an earlier call must not be
    // used.
    void start(double step, RuntimePlatform platform = RuntimePlatform::LinuxPlayer) {
        startEngine({.step = step, .platform = platform});
        auto* go = GameObject::Create("Main Camera");
        go->setTag("MainCamera");
        cam = go->AddComponent<Camera>();
        cam->orthographicSize = 10;
        go->transform()->setLocalPosition({60, 0, -500});
        ctrl = GameObject::Create("CameraCtrl")->AddComponent<MainCameraCtrl>();
    }
    void feed(const std::string& text) {
        std::string error;
        auto f = InputFeed::parse(text, "feed", error);
        // A fatal assertion leaves only this helper: a feed that does not parse fails the test,
        // but the test body goes on without the input.
        ASSERT_TRUE(f) << error;
        engine().setInputFeed(std::move(f));
    }
    Vector3 camPos() { return cam->transform()->localPosition(); }
    Camera* cam = nullptr;
    MainCameraCtrl* ctrl = nullptr;
};

TEST_F(CameraCtrlTest, DragKeepsTheWorldPointUnderThePointer) {
    start(0.1);
    feed(
        "2 mouse down 0 100 200\n"
        "3 mouse move 140 260\n"
        "4 mouse move 180 300\n"
        "5 mouse up 0 180 300\n");
    frames(2);
    // Taken after the press and before the first motion. The camera then has to move so that this
    // same world point lies under (180, 300).
    const Vector3 grabbed = cam->ScreenToWorldPoint({100, 200, 0});
    EXPECT_EQ(camPos(), (Vector3{60, 0, -500})) << "a press without motion does not move";
    frames(2);
    const Vector3 under = cam->ScreenToWorldPoint({180, 300, 0});
    EXPECT_NEAR(under.x, grabbed.x, 1e-3f);
    EXPECT_NEAR(under.y, grabbed.y, 1e-3f);
    EXPECT_EQ(camPos().z, -500);
    // The published pointer cell follows the same conversion.
    EXPECT_EQ(ctrl->logicPos, GameFuncs::GetLogicPos(ctrl->worldPos));
    // Released: the glide decays by 0.2 ^ dt until under 1 unit per second.
    const Vector3 v = ctrl->speed();
    // The release falls in this frame and already decays the velocity once, by 0.2 ^ 0.1, about
    // 0.85.
    frames(1);
    const float k = std::pow(0.2f, 0.1f);
    EXPECT_NEAR(ctrl->speed().x, v.x * k, 1e-3f);
    // Decay alone would only approach zero; the exact zero comes from the stop below 1 unit per
    // second.
    frames(200);
    EXPECT_EQ(ctrl->speed(), (Vector3{}));
}

TEST_F(CameraCtrlTest, GlideThresholdAndBounds) {
    start(0.1);
    // A drag of 0.09 world units in 0.1 s is 0.9 per second: it stops at release.
    const float px = 0.09f / (2 * 10 * cam->aspect()) * float(cam->pixelWidth());
    // The release is given at 0 0, far from the drag, and must still leave no velocity.
    feed("2 mouse down 0 500 500\n3 mouse move " + std::to_string(500 + px) + " 500\n4 mouse up 0 0 0\n");
    frames(4);
    EXPECT_EQ(ctrl->speed(), (Vector3{}));
    // A long drag to the right pushes the camera left until camPosX_Min.
    ctrl->camPosX_Min = 55;
    // Four frames have run, so the ten below end at frame 14, just past the release on 13.
    feed("10 mouse down 0 0 500\n11 mouse move 1000 500\n12 mouse move 2000 500\n13 mouse up 0 2000 500\n");
    frames(10);
    EXPECT_EQ(camPos().x, 55);
    EXPECT_EQ(camPos().z, -500);
}

TEST_F(CameraCtrlTest, MoveNeedsTheOwnVelocity) {
    start(0.1);
    frames(1);
    // With no input so far the velocity is zero, and the argument alone must not move the camera.
    ctrl->Move({100, 100, 0});
    EXPECT_EQ(camPos(), (Vector3{60, 0, -500}));
}

TEST_F(CameraCtrlTest, WheelStepsAndClamps) {
    start(0.1);
    // The size follows this target. A wheel of 3 takes a single step of 0.2, from 5.2 to 5.0, the
    // lower limit; the next wheel up stays there, and the wheel down returns to 5.2.
    ctrl->sacleCameraSize = 5.2f;
    feed("2 wheel 3\n3 wheel 1\n4 wheel -1\n");
    frames(2);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.0f) << "one step per frame, however large";
    frames(1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.0f);
    frames(1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.2f);
    // 13 is the upper limit, so the wheel down on frame 10 must change nothing. Four frames have
    // run and seven more pass it.
    ctrl->sacleCameraSize = 13;
    feed("10 wheel -1\n");
    frames(7);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 13.0f);
}

TEST_F(CameraCtrlTest, PinchThroughTheInputFeed) {
    start(0.1, RuntimePlatform::Android);
    ctrl->sacleCameraSize = 10;
    // The first two fingers start 200 px apart. Frame 5 spreads them to 300 and the size drops by
    // 0.2 to 9.8; frame 7 closes them to 250 and it returns to 10.0. The size moves by a fixed
    // step, not in proportion to the distance.
    feed(
        "2 touch 0 began 400 900\n"
        "4 touch 1 began 600 900\n"
        "5 touch 0 moved 300 900\n"  // spread: zoom in
        "6 touch 2 began 100 100\n"
        "7 touch 1 moved 550 900\n"  // closer: zoom out
        "8 touch 2 moved 900 100\n"  // a third finger does not count
        "9 touch 1 ended 550 900\n"
        "10 touch 0 moved 900 900\n"  // one finger left: still pinch-locked, no pan
        "11 touch 0 ended 900 900\n"
        "11 touch 2 ended 900 100\n");
    // The pinch counts from frame 4, when the second finger lands, before either finger has moved.
    frames(4);
    EXPECT_TRUE(ctrl->pinching());
    frames(1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 9.8f);
    frames(2);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 10.0f);
    frames(1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 10.0f);
    // Finger 0 jumps 600 px on frame 10. Without the lock that outlasts the lifted finger, this
    // would pan the camera.
    for (int f = 9; f <= 10; ++f) {
        frames(1);
        EXPECT_EQ(camPos(), (Vector3{60, 0, -500})) << "frame " << f << " touches " << Input::touchCount();
    }
    frames(2);
    EXPECT_FALSE(ctrl->pinching());
}

TEST_F(CameraCtrlTest, AGlideResumesAfterAPinchEnds) {
    start(0.1, RuntimePlatform::Android);
    feed(
        "2 touch 0 began 400 900\n"
        "3 touch 0 moved 440 900\n"
        "4 touch 0 moved 480 900\n"
        "5 touch 0 ended 480 900\n"  // released: gliding
        "7 touch 0 began 300 900\n"
        "7 touch 1 began 600 900\n"
        "8 touch 0 moved 250 900\n"
        "9 touch 0 ended 250 900\n"
        "9 touch 1 ended 600 900\n");
    frames(6);
    const Vector3 gliding = ctrl->speed();
    ASSERT_GT(gliding.x, 0);  // the finger moved right: the camera glides left
    // Frames 7 to 9. Both fingers lift on frame 9, yet the pinch still holds in that frame, and
    // the glide resumes only on frame 10.
    frames(3);                // the pinch: no pan, the velocity waits
    EXPECT_TRUE(ctrl->pinching());
    EXPECT_EQ(ctrl->speed(), gliding);
    const Vector3 before = camPos();
    frames(1);  // no finger: the glide goes on from where it was
    EXPECT_FALSE(ctrl->pinching());
    // One decay step only: the three pinch frames do not count against the glide.
    EXPECT_NEAR(ctrl->speed().x, gliding.x * std::pow(0.2f, 0.1f), 1e-3f);
    EXPECT_LT(camPos().x, before.x);
}

// One row of the story zoom table: the starting camera size, the target and speed given to the
// controller, the approach (0 for a constant rate, 1 for proportional), the frames to run, and the
// size and speed expected afterwards.
struct StoryCase {
    const char* name;
    float size, target, speed;
    int mode;
    int frames;
    float expectSize, expectSpeed;
};

TEST_F(CameraCtrlTest, StoryZoomTable) {
    // At 0.5 s a frame, speed 2 adds 1 per frame: 10 reaches 15 after five frames and 30 after
    // twenty, where the speed is set to 0. The proportional row covers 1 * 0.5 of the remaining
    // 10, giving 15. Story targets are clamped to 0.1..30, so 40 gives 30 and 0 gives 0.1.
    const StoryCase cases[] = {
        {"speed 0 snaps to the clamped target", 10, 40, 0, 0, 1, 30, 0},
        {"constant rate: 2 per second", 10, 30, 2, 0, 5, 15, 2},
        {"constant rate arrives and stops", 10, 30, 2, 0, 101, 30, 0},
        {"proportional approach", 10, 20, 1, 1, 1, 15, 1},
        {"target below the story range", 10, 0, 0, 0, 1, 0.1f, 0},
    };
    for (const auto& c : cases) {
        start(0.5);
        cam->orthographicSize = c.size;
        ctrl->State = CameraState::PlayStory;
        ctrl->sacleCameraSize = c.target;
        ctrl->scaleSpeed = c.speed;
        ctrl->scaleLerpMode = c.mode;
        frames(c.frames);
        EXPECT_NEAR(cam->orthographicSize, c.expectSize, 1e-3f) << c.name;
        EXPECT_EQ(ctrl->scaleSpeed, c.expectSpeed) << c.name;
    }
    // Back to the free camera: the next zoom step clamps into 5..13.
    ctrl->State = CameraState::None;
    // The last row left the size at 0.1 with a target of 0, so the lower limit of the free camera
    // shows after a single frame.
    frames(1);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 5.0f);
}

TEST_F(CameraCtrlTest, OnBuildingHoldsStillAndEdgeScrollIsAnOperation) {
    start(0.3);
    ctrl->State = CameraState::OnBuilding;
    feed("2 mouse down 0 5 5\n3 mouse move 800 800\n");
    // The drag from (5, 5) to (800, 800) would pan a free camera; in this state it must not.
    frames(3);
    EXPECT_EQ(camPos(), (Vector3{60, 0, -500}));
    // Near the bottom-left corner: both steps apply, the vertical one last.
    feed("4 mouse move 5 5\n");
    frames(1);
    ctrl->CameraMoveOnBuild();  // 0 -> 0.3
    ctrl->CameraMoveOnBuild();  // 0.3 -> 0.6
    ctrl->CameraMoveOnBuild();  // steps now
    // x is still 60 because the vertical step starts from the old position and so discards the
    // horizontal one; y goes from 0 to -2.
    EXPECT_EQ(camPos(), (Vector3{60, -2, -500})) << "the vertical placement, made last, wins";
}

}  // namespace
