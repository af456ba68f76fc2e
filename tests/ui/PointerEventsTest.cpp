/*
 * Plays scripted mouse and touch input through the event system and checks which objects get which
 * pointer events, in what order, and what a raycast hits. The fixture puts two small images, A and
 * B, in front of a full-screen Back. Their recorders write into one shared log, so the order
 * across objects can be compared as a list. In a script, the leading number is the frame in which
 * a line takes effect, and frames() advances that far before the log is read.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/RaycastFilter.h"
#include "engine/ui/RectMask2D.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

namespace {

// Writes every pointer event it receives as "kind:object" into a shared log.
class Recorder : public Behaviour,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
public:
    // Must be set before the first event arrives, since note() writes straight through it; the
    // fixture's add() does so right after adding the component. The log itself belongs to the
    // fixture.
    std::vector<std::string>* events = nullptr;
    // A copy, so a test can still read it once the event is over.
    PointerEventData last;
    void note(const char* kind, PointerEventData& e) {
        last = e;
        events->push_back(std::string(kind) + ":" + gameObject()->name());
    }
    void OnPointerDown(PointerEventData& e) override { note("down", e); }
    void OnPointerUp(PointerEventData& e) override { note("up", e); }
    void OnPointerEnter(PointerEventData& e) override { note("enter", e); }
    void OnPointerExit(PointerEventData& e) override { note("exit", e); }
    void OnPointerClick(PointerEventData& e) override { note("click", e); }
    void OnBeginDrag(PointerEventData& e) override { note("begindrag", e); }
    void OnDrag(PointerEventData& e) override { note("drag", e); }
    void OnEndDrag(PointerEventData& e) override { note("enddrag", e); }
};

// Takes hits only on the right half of its rectangle.
class RightHalfOnly : public Behaviour, public ICanvasRaycastFilter {
public:
    bool IsRaycastLocationValid(Vector2 p, const Camera* cam) override {
        Vector2 local;
        // local is measured from the pivot, which is central on A: screen x 300 gives 300 - 360 =
        // -60 and is refused, 400 gives 40 and is taken.
        RectTransform::ScreenPointToLocalPointInRectangle(GetComponent<RectTransform>(), p, cam, local);
        return local.x >= 0;
    }
};

class PointerEventsTest : public uitest::UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        canvas_ = makeCanvas();
        // Added first, so that A and B lie in front of it and take the hit where they overlap it.
        back_ = add(child(canvas_->gameObject(), "Back", {720, 1280}));
        a_ = add(child(canvas_->gameObject(), "A", {200, 100}));            // x 260..460, y 590..690
        b_ = add(child(canvas_->gameObject(), "B", {200, 100}, {0, 300}));  // y 890..990
    }
    GameObject* add(GameObject* go) {
        go->AddComponent<UIImage>();
        go->AddComponent<Recorder>()->events = &events_;
        return go;
    }
    // The events after dropping the enter/exit noise.
    std::vector<std::string> presses() const {
        std::vector<std::string> out;
        // rfind with position 0 can match only at the very start, which makes it a test for the
        // prefix.
        for (auto& e : events_)
            if (e.rfind("enter", 0) != 0 && e.rfind("exit", 0) != 0) out.push_back(e);
        return out;
    }
    using List = std::vector<std::string>;
    Canvas* canvas_ = nullptr;
    GameObject *back_ = nullptr, *a_ = nullptr, *b_ = nullptr;
    std::vector<std::string> events_;
};

TEST_F(PointerEventsTest, MouseDownUpClickOnTheObjectUnderThePointer) {
    // The first release is 6 px right and 6 px up from the press, about 8.5 px, and still a click.
    // The second press travels 300 px up to B, which spans y 890..990, before it is let go.
    feed(
        "1 mouse move 10 10\n2 mouse down 0 300 600\n3 mouse up 0 306 606\n"
        "5 mouse down 0 300 600\n6 mouse move 300 900\n7 mouse up 0 300 900\n");
    frames(1);
    EXPECT_EQ(events_, (List{"enter:Back"}));
    frames(2);
    EXPECT_EQ(events_, (List{"enter:Back", "exit:Back", "enter:A", "down:A", "up:A", "click:A"}));
    auto* rec = a_->GetComponent<Recorder>();
    EXPECT_EQ(rec->last.pointerId, PointerEventData::kMousePointerId);
    EXPECT_EQ(rec->last.button, PointerEventData::InputButton::Left);
    EXPECT_EQ(rec->last.position, (Vector2{306, 606}));  // under the drag threshold: still a click
    events_.clear();
    frames(4);
    // Released over another object: up and end drag go to A, which took the press and the drag; no click.
    EXPECT_EQ(presses(), (List{"down:A", "begindrag:A", "drag:A", "up:A", "enddrag:A"}));
    EXPECT_TRUE(std::find(events_.begin(), events_.end(), "exit:A") != events_.end());
    EXPECT_TRUE(std::find(events_.begin(), events_.end(), "enter:B") != events_.end());
}

TEST_F(PointerEventsTest, TouchDragBeginsPastTheThresholdAndEndsWithTheFinger) {
    feed(
        "2 touch 4 began 300 600\n3 touch 4 moved 305 600\n4 touch 4 moved 330 600\n5 touch 4 moved 360 620\n"
        "6 touch 4 stationary 360 620\n7 touch 4 ended 360 620\n");
    frames(3);
    EXPECT_EQ(presses(), (List{"down:A"}));  // 5 px: still a press
    EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject(4));
    EXPECT_FALSE(EventSystem::current().IsPointerOverGameObject(5));
    frames(1);
    EXPECT_EQ(presses(), (List{"down:A", "begindrag:A", "drag:A"}));
    EXPECT_EQ(a_->GetComponent<Recorder>()->last.pointerId, 4);
    // The step since the previous frame, 330 - 305 = 25, not the 30 px from where the finger went
    // down.
    EXPECT_EQ(a_->GetComponent<Recorder>()->last.delta, (Vector2{25, 0}));
    frames(2);  // a stationary finger sends no drag
    EXPECT_EQ(presses(), (List{"down:A", "begindrag:A", "drag:A", "drag:A"}));
    frames(1);
    // The finger lifts at 360, 620, still over A, so a click comes even after a drag; the mouse
    // drag in the test above ended over B and gave none.
    EXPECT_EQ(presses(), (List{"down:A", "begindrag:A", "drag:A", "drag:A", "up:A", "click:A", "enddrag:A"}));
    EXPECT_EQ(events_.back(), "exit:A");  // a lifted finger leaves what it was over
    EXPECT_FALSE(EventSystem::current().IsPointerOverGameObject(4));
}

TEST_F(PointerEventsTest, RaycastFiltersMasksAndGroupsDecideWhatTakesTheHit) {
    a_->AddComponent<RightHalfOnly>();
    EXPECT_EQ(EventSystem::current().Raycast({300, 640}), back_);
    EXPECT_EQ(EventSystem::current().Raycast({400, 640}), a_);
    a_->GetComponent<RightHalfOnly>()->setEnabled(false);
    EXPECT_EQ(EventSystem::current().Raycast({300, 640}), a_);

    // A cover over A: fully faded it lets the touch through, slightly visible it takes it.
    GameObject* cover = child(canvas_->gameObject(), "Cover", {720, 1280});
    cover->AddComponent<UIImage>();
    auto* group = cover->AddComponent<CanvasGroup>();
    struct Case {
        float alpha;
        bool blocks;
        GameObject* hit;
    } cases[] = {{0, true, a_}, {-0.5f, true, a_}, {0.01f, true, cover}, {1, false, a_}, {1, true, cover}};
    for (const Case& c : cases) {
        // No frame runs between the cases, so Raycast has to go by the group's fields as they
        // stand at the call.
        group->alpha = c.alpha;
        group->blocksRaycasts = c.blocks;
        EXPECT_EQ(EventSystem::current().Raycast({300, 640}), c.hit) << c.alpha << " " << c.blocks;
    }
    // The last case leaves the cover opaque and blocking, so it would take the hits below.
    DestroyImmediate(cover);

    // Outside its mask a graphic takes no hit; not a raycast target, none at all.
    GameObject* masked = child(canvas_->gameObject(), "Masked", {100, 100}, {0, -400});
    masked->AddComponent<RectMask2D>();
    GameObject* inside = child(masked, "Inside", {300, 100});
    inside->AddComponent<UIImage>();
    EXPECT_EQ(EventSystem::current().Raycast({360, 240}), inside);
    EXPECT_EQ(EventSystem::current().Raycast({480, 240}), back_);
    inside->GetComponent<UIImage>()->raycastTarget = false;
    EXPECT_EQ(EventSystem::current().Raycast({360, 240}), back_);
}

TEST_F(PointerEventsTest, PointerOverUiByPointerIdAndNoCanvas) {
    feed("2 mouse move 300 600\n");
    frames(2);
    EXPECT_TRUE(EventSystem::current().IsPointerOverGameObject());
    DestroyImmediate(canvas_->gameObject());
    // A frame has to run so that the event system looks again with the canvas gone; the hover
    // answer is checked only after it.
    frames(1);
    EXPECT_FALSE(EventSystem::current().IsPointerOverGameObject());
    EXPECT_EQ(EventSystem::current().Raycast({300, 600}), nullptr);
    EXPECT_EQ(EventSystem::current().pointerData(99), nullptr);
}

}  // namespace
