// Builds small canvases for UI tests: objects with rect transforms under a
// screen-space canvas, and the scripted input feed.
#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/input/InputFeed.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/EngineFixture.h"

namespace uitest {

class UiTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        screen(720, 1280);
    }
    void screen(int w, int h) {
        engine().screen().width = w;
        engine().screen().height = h;
    }
    engine::Canvas* makeCanvas(const std::string& name = "Canvas") {
        engine::GameObject* go = engine::GameObject::Create(name);
        return go->AddComponent<engine::Canvas>();
    }
    // A child with a rect transform: anchors at min/max, size and position in canvas units.
    engine::GameObject* child(engine::GameObject* parent, const std::string& name, engine::Vector2 size,
                              engine::Vector2 position = {}, engine::Vector2 anchorMin = {0.5f, 0.5f},
                              engine::Vector2 anchorMax = {0.5f, 0.5f}) {
        engine::GameObject* go = engine::GameObject::Create(name);
        go->transform()->SetParent(parent->transform(), false);
        auto* rt = engine::rectTransformOf(go);
        rt->setAnchorMin(anchorMin);
        rt->setAnchorMax(anchorMax);
        rt->setSizeDelta(size);
        rt->setAnchoredPosition(position);
        return go;
    }
    void feed(const std::string& text) {
        std::string error;
        auto f = engine::InputFeed::parse(text, "feed", error);
        ASSERT_TRUE(f) << error;
        engine().setInputFeed(std::move(f));
    }
};

}  // namespace uitest
