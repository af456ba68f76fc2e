/*
 * Drives the input state with scripted events and reads it back through the static Input calls. A
 * feed is a text of lines that each name a frame and an event, and the parser refuses bad lines
 * before anything is played. The other source is the queue for window events, which is applied
 * when the next frame starts. Each frames(1) moves the script on by one frame, so the checks
 * between those calls depend on their exact number.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/InputFeed.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// Line numbers count blank and comment lines, so the third line is named in the second case.
// Frames start at 1 and may repeat but not go back, and a finger has to begin before it moves and
// cannot begin twice.
TEST(InputFeedTest, RefusesBadLinesWithFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"x touch 0 began 1 2", "feed:1: frame number expected"},
        {"\n# comment\n5 jump", "feed:3: unknown event 'jump'"},
        {"5 touch 0 began 1", "feed:1: touch needs"},
        {"5 touch 0 wobble 1 2", "feed:1: unknown touch phase 'wobble'"},
        {"5 touch 0 moved 1 2", "feed:1: finger 0 moved before it began"},
        {"5 touch 0 began 1 2\n6 touch 0 began 1 2", "feed:2: finger 0 began twice"},
        {"5 wheel", "feed:1: wheel needs"},
        {"5 wheel nan", "feed:1: wheel needs"},
        {"5 mouse down 7 1 2", "feed:1: mouse button must be"},
        {"5 mouse down 0 1 y", "feed:1: mouse position must be two numbers"},
        {"5 mouse click 0 1 2", "feed:1: unknown mouse event 'click'"},
        {"9 wheel 1\n8 wheel 1", "feed:2: frame 8 comes after frame 9"},
        {"0 wheel 1", "feed:1: frame number expected"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(InputFeed::parse(c.text, "feed", error)) << c.text;
        // Only a part of the message is compared, so the rest of its wording may change.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
    std::string error;
    EXPECT_FALSE(InputFeed::load("no/such/input.txt", error));
    EXPECT_NE(error.find("no/such/input.txt"), std::string::npos);
}

class InputTest : public testsupport::EngineTest {
protected:
    // The feed is set before frames are run, so its frame numbers match the frames counted in the
    // test. A failed ASSERT leaves only this helper, not the calling test.
    void feed(const std::string& text) {
        std::string error;
        auto f = InputFeed::parse(text, "feed", error);
        ASSERT_TRUE(f) << error;
        engine().setInputFeed(std::move(f));
    }
};

TEST_F(InputTest, TouchPhasesAgeFrameByFrameAndDriveThePrimaryButton) {
    feed(
        "2 touch 0 began 540 960\n"
        "3 touch 0 moved 560 980\n"
        "3 touch 1 began 10 20\n"
        "5 touch 0 ended 560 980\n"
        "5 touch 1 cancelled 10 20\n");
    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    frames(1);  // 2
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{540, 960}));
    frames(1);  // 3
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The delta is the step since the last frame: 560 - 540 and 980 - 960.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, (Vector2{20, 20}));
    EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    // The down edge lasts for the frame of the touch only, while the held state goes on.
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{560, 980}));  // the second finger does not move the pointer
    frames(1);                                               // 4
    // The feed has nothing for frame 4, so fingers that are still down turn stationary.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
    frames(1);  // 5
    // An ended or cancelled touch can still be read for this one frame and is gone in the next, so
    // code that polls every frame sees the end.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Canceled);
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    frames(1);
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_EQ(Input::GetTouch(3).fingerId, 0);  // out of range reads a neutral touch
}

TEST_F(InputTest, MouseButtonsAndWheelLastOneFrame) {
    feed("1 mouse move 5 6\n2 mouse down 1 100 200\n2 wheel -1\n2 wheel -0.5\n4 mouse up 1 120 220\n");
    frames(1);
    EXPECT_EQ(Input::mousePosition(), (Vector2{5, 6}));
    frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    // Wheel events of the same frame add up: -1 and -0.5 give -1.5.
    EXPECT_FLOAT_EQ(Input::mouseScrollDelta().y, -1.5f);
    frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(1));
    // Without an event in frame 3 the button stays held; only its down edge and the wheel are
    // cleared.
    EXPECT_TRUE(Input::GetMouseButton(1));
    EXPECT_EQ(Input::mouseScrollDelta().y, 0);
    frames(1);
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
    EXPECT_EQ(Input::mousePosition(), (Vector2{120, 220}));
    // A button number outside the known ones reads as not pressed.
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST_F(InputTest, MobileSwitchFollowsThePlatformAndCanBeSet) {
    EXPECT_FALSE(Input::isMobile());
    Input::setMobile(true);
    EXPECT_TRUE(Input::isMobile());
    // The platform given at the start decides the switch, with no call to setMobile on the new
    // engine.
    startEngine({.platform = RuntimePlatform::Android});
    EXPECT_TRUE(Input::isMobile());
}

}  // namespace

namespace {

TEST_F(InputTest, QueuedWindowEventsApplyAtTheNextFrameAndLastIt) {
    frames(1);
    InputState& in = engine().input();
    // Both positions fall into one frame: the last one, (30, 40), wins, and "Mouse X" gives the
    // whole way from 0 to 30, not just the last 20.
    in.queue(InputState::QueuedKind::MouseMove, 0, {10, 10});
    in.queue(InputState::QueuedKind::MouseDown, 0, {30, 40});
    in.queue(InputState::QueuedKind::Wheel, 0, {}, 2);
    EXPECT_FALSE(Input::GetMouseButton(0));  // not before the frame starts
    frames(1);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_EQ(Input::mousePosition(), (Vector2{30, 40}));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 2);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30);
    // An unknown axis name reads as 0.
    EXPECT_FLOAT_EQ(Input::GetAxis("No Such Axis"), 0);
    in.queue(InputState::QueuedKind::TouchBegan, 7, {5, 5});
    frames(1);
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    ASSERT_EQ(Input::touchCount(), 1);
    // The index counts the current touches, while fingerId keeps the number given by the event, so
    // touch 0 is finger 7 here.
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0);
}

}  // namespace
