// Golden pictures of drawn canvases at a small screen (360 x 640, canvas
// scale 0.5): filled images, Latin, Chinese and rich texts, a masked
// graphic, a group at half opacity, and the update screen at 40 %.
#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIFields.h"
#include "startup/ResLoaderManager.h"
#include "startup/UpdatePanel.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/ui/UiFixture.h"

using namespace engine;

namespace {

// Adds the headless renderer to the UI fixture, plus builders for coloured images and centred
// texts. Among siblings the one created later is drawn on top, so the order of the calls in a test
// is part of the picture.
class UiGoldenTest : public uitest::UiTest {
protected:
    static constexpr int kW = 360, kH = 640;
    // The engine has to exist before the renderer attaches to it, so the base set-up runs first.
    // If the renderer does not open, the ASSERT ends the set-up and gtest skips the test body, so
    // no pixels are read from it.
    void SetUp() override {
        UiTest::SetUp();
        Renderer& r = Renderer::instance();
        r.open({RenderBackend::Headless, kW, kH});
        ASSERT_TRUE(r.available()) << r.lastError();
        r.setScreenSize(kW, kH);
        r.attach(engine());
    }
    // Returns the object, not the image, so that a caller can hang a mask or children on it. The
    // hex string has to parse, as the result is dereferenced at once.
    GameObject* image(GameObject* parent, const std::string& name, Vector2 size, Vector2 pos, const char* hex) {
        GameObject* go = child(parent, name, size, pos);
        go->AddComponent<UIImage>()->setColor(*ui::parseHexColor(hex));
        return go;
    }
    Text* text(GameObject* parent, const std::string& s, Vector2 size, Vector2 pos, int fontSize = 44,
               const char* hex = "#ffffff") {
        auto* t = child(parent, "Text", size, pos)->AddComponent<Text>();
        t->text = s;
        t->fontSize = fontSize;
        t->alignment = TextAnchor::MiddleCenter;
        t->setColor(*ui::parseHexColor(hex));
        return t;
    }
};

TEST_F(UiGoldenTest, CanvasWithFillsTextsMaskAndHalfOpacityGroup) {
    Canvas* canvas = makeCanvas();
    GameObject* root = canvas->gameObject();
    // Anchors in opposite corners with a zero size delta stretch the background over the whole
    // canvas.
    GameObject* bg = child(root, "Background", {0, 0}, {}, {0, 0}, {1, 1});
    bg->AddComponent<UIImage>()->setColor(*ui::parseHexColor("#20303f"));

    text(root, "UI canvas", {700, 70}, {0, 560}, 52);
    struct Bar {
        float fill;
        UIImage::OriginHorizontal origin;
        const char* color;
    } bars[] = {{0.25f, UIImage::OriginHorizontal::Left, "#f0a040"},
                {0.6f, UIImage::OriginHorizontal::Left, "#f0a040"},
                {1.0f, UIImage::OriginHorizontal::Left, "#f0a040"},
                {0.4f, UIImage::OriginHorizontal::Right, "#60c8f0"}};
    // The bars sit at y 440, 370, 300 and 230. Each fill has the rectangle of its track, so the
    // dark track shows exactly where the fill amount leaves off.
    for (int i = 0; i < 4; ++i) {
        const Vector2 pos{0, 440.0f - i * 70};
        image(root, "Track", {560, 40}, pos, "#0d141c");
        auto* fill = image(root, "Fill", {560, 40}, pos, bars[i].color)->GetComponent<UIImage>();
        fill->setType(UIImage::Type::Filled);
        fill->setFillOrigin(bars[i].origin);
        fill->setFillAmount(bars[i].fill);
    }
    text(root, "Frozen harbour, 80% warm", {700, 70}, {0, 130}, 48);
    text(root, "资源更新失败，请检查网络！", {700, 70}, {0, 40}, 48, "#ffe9a0");
    text(root, "<color=#ff6060>red</color>, <color=#60ff60>green</color> and white", {700, 70}, {0, -50}, 44);

    GameObject* mask = image(root, "Mask", {320, 140}, {0, -220}, "#0d141c");
    mask->AddComponent<RectMask2D>();
    // 600 units in a mask of 320: 140 units on either side have to be cut off.
    image(mask, "Wide", {600, 50}, {0, 30}, "#e04040");
    Text* clipped = text(mask, "clipped text runs past the mask", {600, 60}, {0, -35}, 40);
    clipped->wrap = false;

    // Stripes under a half-transparent group: the stripes show through.
    for (int i = 0; i < 8; ++i)
        image(root, "Stripe", {70, 160}, {-245.0f + i * 70, -450}, i % 2 ? "#ffffff" : "#000000");
    // The eight stripes, 70 wide and centred from -245 to 245, cover exactly the 560 units of the
    // group. The 400 x 100 box leaves a rim of them bare for comparison.
    GameObject* group = child(root, "Group", {560, 160}, {0, -450});
    group->AddComponent<CanvasGroup>()->alpha = 0.5f;
    image(group, "Box", {400, 100}, {}, "#3070ff");
    text(group, "half", {400, 100}, {}, 56);

    frames(1);
    EXPECT_TRUE(rendertest::matchesGolden(Renderer::instance().ReadImage(nullptr), "ui-canvas", {}, "ui"));
}

TEST_F(UiGoldenTest, UpdateScreenAtFortyPercent) {
    // The update screen alone, without the start-up sequence, fed by the resource updater's progress.
    std::ifstream in(testsupport::sourceDir() + "/app/scenes/Main.json");
    // A scene file that cannot be opened makes the parse throw, which fails the test here.
    nlohmann::json scene = nlohmann::json::parse(in);
    nlohmann::json only = {{"objects", nlohmann::json::array()}};
    for (auto& o : scene["objects"])
        if (o["name"] == "UpdatePanel") only["objects"].push_back(o);
    engine().instantiateSceneData(only);
    auto* loader = GameWork::ResLoaderManager::Instance();
    loader->isLoading = true;
    loader->loadProcess = 33;  // 33 x 0.6 + 20 = 39.8: 40 %
    loader->downLoadSize = 3584;
    frames(25);  // the content shows after 2 s; the speed after 1 s
    auto* panel = GameWork::UpdatePanel::Instance();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->textValue->text, "40%");
    // The raw progress would give 0.398, so this also checks that the slider gets the rounded
    // value, like the text.
    EXPECT_FLOAT_EQ(panel->mSlider->value(), 0.4f);
    EXPECT_TRUE(panel->bShowView);
    const Image shot = Renderer::instance().ReadImage(nullptr);
    EXPECT_TRUE(rendertest::matchesGolden(shot, "update-screen-40", {}, "ui"));
    // The bar: the fill ends at 40 % of the track (600 canvas units less an 8-unit inset, centred 260 up).
    const int y = int(260 * 0.5f);
    auto px = [&](int x) { return shot.pixels.at(size_t(y) * shot.width + x); };
    // One canvas unit is half a pixel: left = 180 - 148 = 32 and right = 32 + 118.4 = 150.4. The
    // probes at x 148 and 152 notice a bar that is one per cent off, since that is about 3 pixels.
    const float left = 180 - 296 * 0.5f, right = left + 592 * 0.5f * 0.4f;
    EXPECT_GT(px(int(right) - 2).b, 200);  // fill colour #7fd3f0
    EXPECT_LT(px(int(right) + 2).b, 60);   // track colour #0d141c
}

}  // namespace
