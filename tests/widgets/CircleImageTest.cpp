#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/BaseImage.h"
#include "ui/CircleImage.h"

using namespace engine;

namespace {

class CircleImageTest : public widgettest::WidgetTest {
protected:
    CircleImage* make() {
        circle_ = child(canvas_->gameObject(), "Circle", {100, 100})->AddComponent<CircleImage>();
        return circle_;
    }
    // Screen point at radius r and angle deg around the centre (360, 640).
    static Vector2 at(float r, float deg) {
        const float a = deg * std::numbers::pi_v<float> / 180;
        return {360 + r * std::cos(a), 640 + r * std::sin(a)};
    }
    CircleImage* circle_ = nullptr;
};

// A full disc has 20 outer vertices and a centre, hence 21 vertices and 20 triangles. Half a disc
// has 10 outer vertices with 9 gaps between them, hence 9 triangles. A ring has no centre but two
// triangles per gap: 40 when closed, 18 when half.
TEST_F(CircleImageTest, DiscAndRingMeshes) {
    struct Row {
        bool fill;
        float percent;
        float thickness;
        size_t vertices, triangles, outer, inner;
    };
    for (const Row& r : {Row{true, 1.0f, 5, 21, 20, 20, 0}, Row{true, 0.5f, 5, 11, 9, 10, 0},
                         Row{false, 1.0f, 12, 40, 40, 20, 20}, Row{false, 0.5f, 12, 20, 18, 10, 10}}) {
        make();
        circle_->fill = r.fill;
        circle_->fillPercent = r.percent;
        circle_->thickness = r.thickness;
        frames(1);
        const UIMesh& m = circle_->mesh();
        EXPECT_EQ(m.vertices.size(), r.vertices) << r.fill << " " << r.percent;
        EXPECT_EQ(m.indices.size() / 3, r.triangles) << r.fill << " " << r.percent;
        EXPECT_EQ(circle_->outterVertices.size(), r.outer);
        EXPECT_EQ(circle_->innerVertices.size(), r.inner);
        EXPECT_NEAR(circle_->outterVertices[0].x, 46, 1e-4);
        // The inner radius is half the width less the thickness: 50 - 12 = 38.
        if (!r.fill) EXPECT_NEAR(circle_->innerVertices[0].x, 38, 1e-4);
        if (r.percent == 0.5f) {
            const Vector3 last = circle_->outterVertices.back();
            // Twenty segments are 18 degrees apart and the first vertex lies at 0, so the tenth
            // lies at 9 x 18 = 162 degrees, not at 180.
            EXPECT_NEAR(std::atan2(last.y, last.x) * 180 / std::numbers::pi, 162, 1e-3);
        }
        DestroyImmediate(circle_->gameObject());
    }
}

TEST_F(CircleImageTest, HitsOnlyInsideTheDrawnShape) {
    struct Row {
        bool fill;
        float percent;
        Vector2 point;
        bool hit;
    };
    for (const Row& r :
         {Row{true, 1.0f, at(0, 0), true}, Row{true, 1.0f, at(45, 10), true}, Row{true, 1.0f, at(48, 10), false},
          Row{true, 0.5f, at(0, 0), false}, Row{true, 0.5f, at(40, 90), true}, Row{true, 0.5f, at(40, 270), false},
          Row{false, 1.0f, at(42, 30), true}, Row{false, 1.0f, at(30, 30), false},
          Row{false, 1.0f, at(50, 30), false}}) {
        make();
        circle_->setOverrideSprite(widgettest::sprite(8, 8));
        circle_->fill = r.fill;
        circle_->fillPercent = r.percent;
        circle_->thickness = 12;
        frames(1);
        EXPECT_EQ(circle_->IsRaycastLocationValid(r.point, nullptr), r.hit)
            << r.fill << " " << r.percent << " " << r.point.x << "," << r.point.y;
        DestroyImmediate(circle_->gameObject());
    }
}

TEST_F(CircleImageTest, BeforeItsFirstMeshOnlyASpritelessCircleAcceptsPoints) {
    make();
    EXPECT_TRUE(circle_->IsRaycastLocationValid(at(0, 0), nullptr));
    circle_->setOverrideSprite(widgettest::sprite(8, 8));
    EXPECT_FALSE(circle_->IsRaycastLocationValid(at(0, 0), nullptr));
}

// The clamp writes back to the public field itself: with a width of 100, 80 becomes 50, and -3
// becomes 0.
TEST_F(CircleImageTest, ThicknessIsClampedToHalfTheWidthEachFrame) {
    make();
    circle_->thickness = 80;
    frames(1);
    EXPECT_EQ(circle_->thickness, 50);
    circle_->thickness = -3;
    frames(1);
    EXPECT_EQ(circle_->thickness, 0);
}

TEST_F(CircleImageTest, HostileSegmentCountsDrawNothing) {
    // Past 65,536 steps a shape is refused rather than allocated.
    for (int segments : {0, -4, 1 << 20, std::numeric_limits<int>::max()}) {
        make();
        circle_->segements = segments;
        frames(1);
        EXPECT_TRUE(circle_->mesh().vertices.size() <= 1) << segments;
        EXPECT_TRUE(circle_->mesh().indices.empty());
        DestroyImmediate(circle_->gameObject());
    }
}

// Directions and triangles are kept between rebuilds: whatever shapes came
// before, a mesh is the one a new circle of the same values gets.
TEST_F(CircleImageTest, AMeshAfterOtherShapesEqualsANewCirclesMesh) {
    struct Shape {
        int segments;
        bool fill;
        float percent;
    };
    CircleImage* kept = make();
    for (const Shape& s :
         {Shape{20, true, 1}, Shape{20, true, 0.5f}, Shape{20, false, 0.5f}, Shape{20, false, 1}, Shape{64, false, 1},
          Shape{64, true, 1}, Shape{8, true, 2.5f}, Shape{8, false, 0.25f}, Shape{20, true, 1}}) {
        CircleImage* fresh = make();
        for (CircleImage* c : {kept, fresh}) {
            c->segements = s.segments;
            c->fill = s.fill;
            c->fillPercent = s.percent;
        }
        frames(1);
        const std::string shape =
            std::to_string(s.segments) + (s.fill ? " disc " : " ring ") + std::to_string(s.percent);
        EXPECT_EQ(kept->mesh().vertices, fresh->mesh().vertices) << shape;
        EXPECT_EQ(kept->mesh().indices, fresh->mesh().indices) << shape;
        EXPECT_EQ(kept->outterVertices, fresh->outterVertices) << shape;
        EXPECT_EQ(kept->innerVertices, fresh->innerVertices) << shape;
        EXPECT_FALSE(kept->mesh().indices.empty()) << shape;
        DestroyImmediate(fresh->gameObject());
    }
}

TEST_F(CircleImageTest, BaseImageSizesFromTheOverrideAndScaleFromTheSprite) {
    auto* image = child(canvas_->gameObject(), "Base", {10, 10})->AddComponent<BaseImage>();
    EXPECT_EQ(image->preferredWidth(), 0);
    EXPECT_TRUE(image->IsRaycastLocationValid({0, 0}, nullptr));
    auto main = widgettest::sprite(64, 32);
    main->pixelsPerUnit = 200;
    image->setSprite(main);
    image->setOverrideSprite(widgettest::sprite(40, 20));
    // The sprite's 200 pixels per unit give a factor of 2. The size is taken from the override: 40
    // / 2 = 20 wide, where the main sprite would have given 32.
    EXPECT_FLOAT_EQ(image->pixelsPerUnit(), 2);
    EXPECT_FLOAT_EQ(image->preferredWidth(), 20);
    EXPECT_FLOAT_EQ(image->preferredHeight(), 10);
    frames(1);
    // Taken after a frame, so that the rebuilds caused by the setters above are already counted.
    const uint64_t built = image->rebuildCount();
    image->setOverrideSprite(image->overrideSprite());  // the same sprite: no rebuild
    frames(1);
    EXPECT_EQ(image->rebuildCount(), built);
}

}  // namespace
