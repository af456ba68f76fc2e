// Golden pictures at small screens: a widget panel (360 x 640) with an
// ImageAnimation mid-sequence, ImageText digits, a Gradient over a plain
// image and a ring CircleImage; and ramps over a textured sprite image.
#include <gtest/gtest.h>

#include <tuple>

#include "engine/render/Renderer.h"
#include "engine/ui/UIImage.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/widgets/WidgetsFixture.h"
#include "ui/CircleImage.h"
#include "ui/Gradient.h"
#include "ui/ImageAnimation.h"
#include "ui/ImageText.h"

using namespace engine;

namespace {

// 3 x 5 pixel digits, rows top to bottom.
const char* kDigits[10][5] = {{"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"},
                              {"###", "..#", "###", "#..", "###"}, {"###", "..#", "###", "..#", "###"},
                              {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
                              {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", "..#", "..#"},
                              {"###", "#.#", "###", "#.#", "###"}, {"###", "#.#", "###", "..#", "###"}};

SpritePtr digit(int d, Color32 ink) {
    auto t = std::make_shared<Texture>(3, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 3; ++x)
            t->raw()[size_t(y) * 3 + x] = kDigits[d][4 - y][x] == '#' ? ink : Color32{0, 0, 0, 0};
    t->filterMode = FilterMode::Point;
    t->Apply();
    return Sprite::Create(t, {0, 0, 3, 5});
}

// A frame of the sequence: a bar whose height grows with the frame index.
SpritePtr bar(int i) {
    auto t = std::make_shared<Texture>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            t->raw()[size_t(y) * 8 + x] = y <= i * 2 + 1 ? Color32{240, 160, 64, 255} : Color32{40, 60, 80, 255};
    t->filterMode = FilterMode::Point;
    t->Apply();
    auto s = Sprite::Create(t, {0, 0, 8, 8});
    s->setName("f" + std::to_string(i));
    return s;
}

class WidgetsGoldenTest : public widgettest::WidgetTest {
protected:
    static constexpr int kW = 360, kH = 640;
    void SetUp() override {
        WidgetTest::SetUp();
        Renderer& r = Renderer::instance();
        r.open({RenderBackend::Headless, kW, kH});
        ASSERT_TRUE(r.available()) << r.lastError();
        r.setScreenSize(kW, kH);
        r.attach(engine());
    }
};

TEST_F(WidgetsGoldenTest, AnimationDigitsGradientAndRing) {
    GameObject* root = canvas_->gameObject();
    GameObject* bg = child(root, "Background", {0, 0}, {}, {0, 0}, {1, 1});
    bg->AddComponent<UIImage>()->setColor({0.09f, 0.13f, 0.17f, 1});

    auto* anim = child(root, "Anim", {200, 200}, {0, 300})->AddComponent<ImageAnimation>();
    auto frames4 = std::make_shared<std::vector<SpritePtr>>();
    for (int i = 0; i < 4; ++i) frames4->push_back(bar(i));
    anim->setSprites(frames4);
    anim->setFramerate(4);  // a step every 0.25 s, at 0.1 s frames

    GameObject* digits = child(root, "Digits", {10, 10}, {-150, 0});
    digits->transform()->setLocalScale({40, 40, 1});
    auto* text = digits->AddComponent<ImageText>();
    for (int d = 0; d < 10; ++d) text->mapList().push_back({char16_t('0' + d), digit(d, {255, 240, 160, 255})});
    text->charWidth = 1.5f;
    text->setText("2048");

    auto* ring = child(root, "Ring", {300, 300}, {0, -320})->AddComponent<CircleImage>();
    ring->fill = false;
    ring->thickness = 40;
    ring->segements = 48;
    ring->setColor({0.4f, 0.8f, 0.95f, 1});

    // The default ramp (black to white) multiplied into an orange bar.
    GameObject* bar = child(root, "Bar", {500, 60}, {0, -110});
    bar->AddComponent<UIImage>()->setColor({0.95f, 0.6f, 0.25f, 1});
    bar->AddComponent<::Gradient>();

    frames(5);  // steps at 0.1 s and 0.4 s: frame 2 of the sequence
    ASSERT_EQ(anim->sprite()->name(), "f2");
    EXPECT_TRUE(rendertest::matchesGolden(Renderer::instance().ReadImage(nullptr), "widgets-panel", {}, "widgets"));
}

// A two-tone checker sprite under a vertical blue-to-orange ramp, multiplied
// (left) and added (right): the texture shows through both.
TEST_F(WidgetsGoldenTest, GradientOverASpriteImage) {
    GameObject* root = canvas_->gameObject();
    GameObject* bg = child(root, "Background", {0, 0}, {}, {0, 0}, {1, 1});
    bg->AddComponent<UIImage>()->setColor({0.09f, 0.13f, 0.17f, 1});
    auto t = std::make_shared<Texture>(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            t->raw()[size_t(y) * 8 + x] =
                (x / 2 + y / 2) % 2 ? Color32{255, 255, 255, 255} : Color32{110, 110, 110, 255};
    t->filterMode = FilterMode::Point;
    t->Apply();
    const SpritePtr checker = Sprite::Create(t, {0, 0, 8, 8});
    engine::Gradient ramp;
    ramp.SetKeys({{{0.2f, 0.4f, 1, 1}, 0}, {{1, 0.55f, 0.2f, 1}, 1}}, {{1, 0}, {1, 1}});
    for (auto [name, x, blend] : {std::tuple{"Multiply", -80.0f, ::Gradient::Blend::Multiply},
                                  std::tuple{"Add", 80.0f, ::Gradient::Blend::Add}}) {
        GameObject* go = child(root, name, {120, 400}, {x, 0});
        auto* image = go->AddComponent<UIImage>();
        image->setSprite(checker);
        image->setColor(blend == ::Gradient::Blend::Add ? Color{0.3f, 0.3f, 0.3f, 1} : Color::white());
        auto* g = go->AddComponent<::Gradient>();
        g->setGradientType(::Gradient::DirType::Vertical);
        g->setBlendMode(blend);
        g->setEffectGradient(ramp);
    }
    frames(1);
    EXPECT_TRUE(
        rendertest::matchesGolden(Renderer::instance().ReadImage(nullptr), "widgets-gradient-sprite", {}, "widgets"));
}

}  // namespace
