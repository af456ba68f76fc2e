/*
 * Checks how an ImageAnimation steps through a sprite sequence, and how it draws, sizes and
 * hit-tests the sprite it currently shows. The fixture's make() puts one on a canvas child,
 * frames() runs the engine, and shown() reads each result back from the digit in the sprite's
 * name. Stepping compares unscaled time with the due time mUpdate, so the tests that count steps
 * fix the frame length first. The index and geometry rules are called directly through
 * ImageAnimationAccess, without running a frame.
 */
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/ImageAnimation.h"

using namespace engine;

class ImageAnimationAccess {
public:
    static float RepeatIndex(float v, float m) { return ImageAnimation::RepeatIndex(v, m); }
    static Vector4 dims(const ImageAnimation& a, bool p) { return a.GetDrawingDimensions(p); }
    static Vector4 borders(const ImageAnimation& a, Vector4 b, Rect r) { return a.GetAdjustedBorders(b, r); }
};

namespace {

class ImageAnimationTest : public widgettest::WidgetTest {
protected:
    // The default 100 x 100 size is what the quad numbers further down rest on.
    ImageAnimation* make(Vector2 size = {100, 100}) {
        anim_ = child(canvas_->gameObject(), "Anim", size)->AddComponent<ImageAnimation>();
        return anim_;
    }
    // Frame index shown after each of n frames.
    std::vector<int> shown(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) {
            frames(1);
            // Sequence sprites are named f0, f1 and so on, so dropping the first letter leaves the
            // index: "f3" gives 3. A name without a number there makes stoi throw.
            out.push_back(anim_->sprite() ? std::stoi(anim_->sprite()->name().substr(1)) : -1);
        }
        return out;
    }
    // The component from the latest make() call; a test that starts a new engine calls make()
    // again before using it.
    ImageAnimation* anim_ = nullptr;
};

TEST_F(ImageAnimationTest, StepsOnUnscaledTimeInBothDirections) {
    struct Row {
        int framerate;
        bool loop;
        float start;
        std::vector<int> frames;  // shown after each 0.1 s frame; -1 none yet
        bool activeAtEnd;
    };
    // Frames 0.11 s apart: a rate of 10 is due every frame, 5 every other frame.
    for (const Row& row :
         {Row{0, true, 0, {-1, -1, -1}, true}, Row{10, true, 0, {1, 2, 3, 0, 1}, true},
          Row{-10, true, 0, {3, 2, 1, 0, 3}, true}, Row{-10, false, 0, {3}, false}, Row{10, false, 0, {1, 2, 3}, false},
          Row{5, true, 0, {1, 1, 2, 2, 3}, true}, Row{10, true, 2.5f, {3}, true}}) {
        startEngine({.step = 0.11});
        screen(720, 1280);
        canvas_ = makeCanvas();
        make();
        anim_->setSprites(widgettest::sequence(4));
        anim_->setFramerate(row.framerate);
        anim_->setIsLoop(row.loop);
        frames(1);  // enabled: index back to 0
        anim_->setIndex(row.start);
        // The due time lies 0.05 s ahead, so the first 0.11 s frame passes it and steps at once.
        // At rate 5 the next step is 0.2 s later, which takes two frames: 1, 1, 2, 2, 3.
        anim_->mUpdate = Time::unscaledTime() + 0.05f;
        EXPECT_EQ(shown(int(row.frames.size())), row.frames) << "rate " << row.framerate << " loop " << row.loop;
        // Without looping the object is already inactive in the frame that shows the last sprite:
        // going forward that is the third step, going backward the first, which wraps from 0 to 3.
        EXPECT_EQ(anim_->gameObject()->activeSelf(), row.activeAtEnd) << "rate " << row.framerate;
        // The index keeps its fraction (2.5 + 1 = 3.5) while the sprite shown is the whole part,
        // f3.
        if (row.start == 2.5f) EXPECT_FLOAT_EQ(anim_->index(), 3.5f);
    }
}

TEST_F(ImageAnimationTest, KeepsPlayingAtTimeScaleZeroAndResetsTheIndexWhenEnabled) {
    startEngine({.step = 0.11});
    canvas_ = makeCanvas();
    make();
    anim_->setSprites(widgettest::sequence(4));
    anim_->setFramerate(10);
    engine().setTimeScale(0);
    // Three frames of 0.11 s at rate 10 give three steps, f1 to f3, although game time stands
    // still.
    frames(3);
    EXPECT_EQ(anim_->sprite()->name(), "f3");
    anim_->gameObject()->SetActive(false);
    anim_->gameObject()->SetActive(true);
    EXPECT_EQ(anim_->index(), 0);
    EXPECT_EQ(anim_->sprite()->name(), "f3");  // the shown sprite stays until the next step
}

// Covers both a sequence that was not set and one that is set but has no entries; neither may move
// the index or show a sprite.
TEST_F(ImageAnimationTest, AnEmptySequenceNeverSteps) {
    make();
    anim_->setFramerate(10);
    frames(2);
    anim_->setSprites(std::make_shared<std::vector<SpritePtr>>());
    frames(2);
    EXPECT_EQ(anim_->sprite(), nullptr);
    EXPECT_EQ(anim_->index(), 0);
}

TEST_F(ImageAnimationTest, RepeatIndexWrapsIntoTheSequence) {
    struct Row {
        float val, max, expected;
    };
    // A value equal to max wraps to 0, negatives come back from the end (-9 + 3 x 4 = 3),
    // fractions survive, and a max of 0 gives 0 instead of a division by zero.
    for (const Row& r : {Row{4, 4, 0}, Row{-1, 4, 3}, Row{-9, 4, 3}, Row{3.5f, 4, 3.5f}, Row{7, 0, 0}, Row{2, 0.5f, 0}})
        EXPECT_FLOAT_EQ(ImageAnimationAccess::RepeatIndex(r.val, r.max), r.expected) << r.val << " " << r.max;
}

TEST_F(ImageAnimationTest, QuadTrimsMarginsAndKeepsTheAspect) {
    make();
    auto s = widgettest::sprite(200, 100);
    anim_->setSprite(s);
    struct Row {
        bool preserve;
        Vector4 padding;
        Vector4 expected;  // left, bottom, right, top
    };
    // The rect's edges are at -50 and 50. Keeping the 2:1 aspect halves the height to 50, so top
    // and bottom move to 25 and -25. Padding is taken as a share of the sprite: 20 of 200 on the
    // left trims 10 of the 100 units (-40), 40 on the right trims 20 (30), and 10 of 100 at the
    // bottom trims 10, or 5 at half height (-20).
    for (const Row& r :
         {Row{false, {}, {-50, -50, 50, 50}}, Row{true, {}, {-50, -25, 50, 25}},
          Row{false, {20, 10, 40, 0}, {-40, -40, 30, 50}}, Row{true, {20, 10, 40, 0}, {-40, -20, 30, 25}}}) {
        s->padding = r.padding;
        const Vector4 v = ImageAnimationAccess::dims(*anim_, r.preserve);
        EXPECT_EQ(v, r.expected) << "preserve " << r.preserve << " padding " << r.padding.x;
    }
    frames(1);
    const UIMesh& mesh = anim_->mesh();
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
}

TEST_F(ImageAnimationTest, PreserveAspectMarksVerticesDirtyOnlyOnAChange) {
    make();
    anim_->setSprite(widgettest::sprite(200, 100));
    frames(1);
    // Read after a frame, so the rebuild caused by setSprite is not counted against the setter
    // calls below.
    const uint64_t built = anim_->rebuildCount();
    anim_->setPreserveAspect(false);
    frames(1);
    EXPECT_EQ(anim_->rebuildCount(), built);
    anim_->setPreserveAspect(true);
    frames(1);
    EXPECT_EQ(anim_->rebuildCount(), built + 1);
}

TEST_F(ImageAnimationTest, NativeSizeAndLayoutValuesComeFromTheSprite) {
    make();
    RectTransform* rt = rectTransformOf(anim_->gameObject());
    rt->setAnchorMin({0.2f, 0.3f});
    rt->setAnchorMax({0.8f, 0.9f});
    anim_->SetNativeSize();  // no sprite: nothing
    EXPECT_EQ(rt->anchorMax(), (Vector2{0.8f, 0.9f}));
    EXPECT_EQ(anim_->preferredWidth(), 0);
    auto s = widgettest::sprite(64, 32);
    s->border = {1, 0, 0, 0};
    anim_->setSprite(s);
    anim_->SetNativeSize();
    // The upper anchor collapses onto the lower one; with no stretch left, sizeDelta is the size
    // itself, 64 x 32.
    EXPECT_EQ(rt->anchorMax(), (Vector2{0.2f, 0.3f}));
    EXPECT_EQ(rt->sizeDelta(), (Vector2{64, 32}));
    EXPECT_EQ(anim_->preferredWidth(), 64);
    EXPECT_EQ(anim_->preferredHeight(), 32);
    EXPECT_EQ(anim_->flexibleWidth(), -1);
    EXPECT_TRUE(anim_->hasBorder());
    canvas_->referencePixelsPerUnit = 50;
    EXPECT_FLOAT_EQ(anim_->pixelsPerUnit(), 2);
    // Left and right want 60 + 60 = 120 of a width of 100, so both shrink by 100 / 120 to 50. The
    // vertical pair needs only 10 and stays as it is.
    EXPECT_EQ(ImageAnimationAccess::borders(*anim_, {60, 0, 60, 10}, {0, 0, 100, 100}), (Vector4{50, 0, 50, 10}));
}

TEST_F(ImageAnimationTest, AlphaHitTestReadsTheCurrentFrame) {
    make({100, 100});  // screen x 310..410, y 590..690
    expectError("Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read.");
    struct Row {
        float threshold;
        bool readable;
        float x;
        bool hit;
        bool logged;
    };
    // On the 8-pixel-wide texture x 320 falls in column 0, which is opaque, and x 400 in column 7,
    // which is not. A threshold of 1 hits without reading the texture, so the unreadable one logs
    // nothing; at 0.5 it logs the error and still counts as a hit.
    for (const Row& r : {Row{1.0f, false, 400, true, false}, Row{0.5f, true, 320, true, false},
                         Row{0.5f, true, 400, false, false}, Row{0.5f, false, 400, true, true}}) {
        // Cleared for each row, so an error logged by an earlier row cannot satisfy this one.
        log_.clear();
        anim_->setSprite(Sprite::Create(widgettest::halfOpaque(8, 8, r.readable), {0, 0, 8, 8}));
        anim_->setEventAlphaThreshold(r.threshold);
        EXPECT_EQ(anim_->IsRaycastLocationValid({r.x, 640}, nullptr), r.hit) << r.threshold << " " << r.x;
        EXPECT_EQ(
            log_.contains(LogLevel::Error,
                          "Using clickAlphaThreshold lower than 1 on Image whose sprite texture cannot be read. "),
            r.logged);
        if (r.logged) EXPECT_TRUE(log_.contains(" Also make sure to disable sprite packing for this sprite."));
    }
}

}  // namespace
