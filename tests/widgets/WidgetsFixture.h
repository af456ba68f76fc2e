// Small canvases and sprites for the widget tests.
#pragma once

#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "tests/ui/UiFixture.h"

namespace widgettest {

using namespace engine;

// A w x h texture, opaque on the left half, transparent on the right.
inline TexturePtr halfOpaque(int w, int h, bool readable = true) {
    // With an odd w the middle column is transparent, since w / 2 rounds down: w = 5 gives two
    // opaque columns and three clear ones.
    auto t = std::make_shared<Texture>(w, h);
    std::vector<Color32> px(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[size_t(y) * w + x] = x < w / 2 ? Color32{255, 255, 255, 255} : Color32{0, 0, 0, 0};
    t->raw() = px;
    t->filterMode = FilterMode::Point;
    t->Apply();
    // Comes last, after the pixels are written and applied, so a test can have an unreadable
    // texture that still has its picture.
    t->setReadable(readable);
    return t;
}

inline SpritePtr sprite(int w, int h, const std::string& name = "s") {
    auto s = Sprite::Create(std::make_shared<Texture>(w, h), {0, 0, float(w), float(h)});
    s->setName(name);
    return s;
}

inline std::shared_ptr<std::vector<SpritePtr>> sequence(int n) {
    auto list = std::make_shared<std::vector<SpritePtr>>();
    // Names run f0, f1 and so on, so a test can tell the current frame by name; n = 0 gives an
    // empty list, not null.
    for (int i = 0; i < n; ++i) list->push_back(sprite(8, 8, "f" + std::to_string(i)));
    return list;
}

class WidgetTest : public uitest::UiTest {
protected:
    void SetUp() override {
        // canvas_ is null until this has run, so a fixture that overrides SetUp calls this one
        // first.
        UiTest::SetUp();
        canvas_ = makeCanvas();
    }
    Canvas* canvas_ = nullptr;
};

}  // namespace widgettest
