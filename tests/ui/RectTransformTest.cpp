/*
 * Checks the arithmetic that turns anchors, pivot, size and position into rectangles, and screen
 * points back into local ones. The first three tests build objects in code and call collect() on
 * the canvas before they read results; the last loads its objects from scene data. The expected
 * numbers follow from a canvas of 720 by 1280 units with its origin at the centre.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

namespace {

class RectTransformTest : public uitest::UiTest {};

TEST_F(RectTransformTest, CanvasScalerMatchesTheReferenceWidth) {
    screen(1080, 1920);
    Canvas* canvas = makeCanvas();
    canvas->collect();
    // 1080 / 720 = 1.5, and the height follows from the same factor: 1920 / 1.5 = 1280.
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
    const Rect r = rectTransformOf(canvas->gameObject())->rect();
    EXPECT_FLOAT_EQ(r.width, 720);
    EXPECT_FLOAT_EQ(r.height, 1280);
    EXPECT_EQ(canvas->referencePixelsPerUnit, 100);
    // A canvas unit is 1.5 screen pixels; the canvas centre is the screen centre.
    GameObject* box = child(canvas->gameObject(), "Box", {100, 50}, {10, 20});
    canvas->collect();
    const Rect b = rectTransformOf(box)->worldBounds();
    EXPECT_NEAR(b.x, 540 + (10 - 50) * 1.5f, 1e-3);
    EXPECT_NEAR(b.y, 960 + (20 - 25) * 1.5f, 1e-3);
    EXPECT_NEAR(b.width, 150, 1e-3);
    EXPECT_NEAR(b.height, 75, 1e-3);
}

TEST_F(RectTransformTest, AnchorsPivotSizeAndPositionGiveTheRect) {
    Canvas* canvas = makeCanvas();
    canvas->collect();  // 720 x 1280
    struct Case {
        Vector2 anchorMin, anchorMax, pivot, sizeDelta, position;
        Rect rect;      // own space
        Vector2 local;  // local position under the canvas (pivot at its centre)
    } cases[] = {
        {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {100, 40}, {0, 0}, {-50, -20, 100, 40}, {0, 0}},
        {{0, 0}, {0, 0}, {0, 0}, {100, 40}, {10, 5}, {0, 0, 100, 40}, {-350, -635}},
        {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-20, -40}, {0, 0}, {-350, -620, 700, 1240}, {0, 0}},
        {{0, 1}, {1, 1}, {0.5f, 1}, {0, 80}, {0, -10}, {-360, -80, 720, 80}, {0, 630}},
        {{1, 0}, {1, 0}, {1, 0}, {30, 30}, {-5, 5}, {-30, 0, 30, 30}, {355, -635}},
    };
    // In the second row the anchor is the canvas corner at -360, -640; adding 10, 5 gives the
    // local position -350, -635. In the third the anchors span the canvas, so the size is 720 - 20
    // by 1280 - 40.
    for (const Case& c : cases) {
        GameObject* go = child(canvas->gameObject(), "R", c.sizeDelta, c.position, c.anchorMin, c.anchorMax);
        auto* rt = go->GetComponent<RectTransform>();
        rt->setPivot(c.pivot);
        EXPECT_EQ(rt->rect(), c.rect);
        EXPECT_FLOAT_EQ(go->transform()->localPosition().x, c.local.x);
        EXPECT_FLOAT_EQ(go->transform()->localPosition().y, c.local.y);
        DestroyImmediate(go);
    }
}

TEST_F(RectTransformTest, ScreenPointToLocalPointFollowsScaleAndRotation) {
    Canvas* canvas = makeCanvas();
    GameObject* go = child(canvas->gameObject(), "Box", {100, 100}, {100, 0});
    canvas->collect();
    // Set after collect(), yet the conversions below must follow it: 40, -20 on screen becomes 20,
    // -10 in the box, and the half width of 50 reaches 100 px, so 99 is inside and 101 outside.
    go->transform()->setLocalScale({2, 2, 1});
    auto* rt = go->GetComponent<RectTransform>();
    Vector2 local;
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {360 + 100 + 40, 640 - 20}, nullptr, local));
    EXPECT_NEAR(local.x, 20, 1e-4);
    EXPECT_NEAR(local.y, -10, 1e-4);
    EXPECT_TRUE(RectTransform::RectangleContainsScreenPoint(rt, {360 + 100 + 99, 640}, nullptr));
    EXPECT_FALSE(RectTransform::RectangleContainsScreenPoint(rt, {360 + 100 + 101, 640}, nullptr));
    go->transform()->setLocalEulerAngles({0, 0, 90});
    // After the quarter turn the box's x axis points up the screen, so 40 px above its centre is
    // 40 / 2 = 20 along local x.
    ASSERT_TRUE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {460, 640 + 40}, nullptr, local));
    EXPECT_NEAR(local.x, 20, 1e-3);
    EXPECT_NEAR(local.y, 0, 1e-3);
    // A zero scale squashes the box to a line, so a screen point has no single local point and the
    // call reports failure.
    go->transform()->setLocalScale({0, 1, 1});
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(rt, {460, 640}, nullptr, local));
    EXPECT_FALSE(RectTransform::ScreenPointToLocalPointInRectangle(nullptr, {460, 640}, nullptr, local));
}

TEST_F(RectTransformTest, SceneDataSetsVectorsAndRefusesBadOnes) {
    nlohmann::json scene =
        nlohmann::json::parse(R"({"objects": [{"name": "C", "components": [{"type": "Engine.UI.Canvas"}],
        "children": [{"name": "A", "components": [{"type": "Engine.UI.RectTransform",
            "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0], "sizeDelta": [0, 50], "pivot": [0.5, 0], "anchoredPosition": [0, 12]}}]},
          {"name": "B", "components": [{"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [1, 2, 3], "pivot": "x"}}]}]}]})");
    engine().instantiateSceneData(scene);
    auto* a = GameObject::Find("C/A")->GetComponent<RectTransform>();
    EXPECT_EQ(a->anchorMax(), (Vector2{1, 0}));
    EXPECT_EQ(a->rect(), (Rect{-360, 0, 720, 50}));
    EXPECT_EQ(a->anchoredPosition(), (Vector2{0, 12}));
    auto* b = GameObject::Find("C/B")->GetComponent<RectTransform>();
    // Neither three numbers nor a string fits a two-part vector: both fields are refused with a
    // warning each, and the size stays at 100 by 100.
    EXPECT_EQ(b->sizeDelta(), (Vector2{100, 100}));
    EXPECT_EQ(log_.count(LogLevel::Warning, "does not fit the field"), 2u);
}

}  // namespace
