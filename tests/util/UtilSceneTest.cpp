/*
 * Runs the static helpers of Util against live engine objects: UI hits, raycasts, drop-downs,
 * shaders, opened addresses, texts, merged pictures and screenshots. A test sets up a scene or an
 * input feed, runs frames where the helper depends on them, calls the helper and then checks the
 * objects, the log or the decoded pixels. The second fixture adds a headless renderer and a scene
 * with flat colours, so that single pixels can be predicted. startEngine begins a new engine, so a
 * test that calls it midway has to build its scene and set its feed again.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/input/InputFeed.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Application.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Text.h"
#include "util/Util.h"
#include "tests/render/RenderTestSupport.h"
#include "tests/util/UtilInternals.h"

using GameWork::Util;
using GameWork::UtilInternals;
using namespace engine;

namespace {

// Holds what the tests below share: the scripted feed, a canvas with one panel, and a colour
// comparison with some slack.
class UtilSceneTest : public testsupport::EngineTest {
protected:
    // The ASSERT needs a function that returns void, and it leaves just this helper: after a bad
    // feed the calling test still runs on, marked as failed.
    void feed(const std::string& text) {
        std::string error;
        auto f = InputFeed::parse(text, "feed", error);
        ASSERT_TRUE(f) << error;
        engine().setInputFeed(std::move(f));
    }
    // A 200x100 image in the middle of a 720x1280 screen-space canvas.
    void panel() {
        // At this size the panel covers x 260 to 460 and y 590 to 690, so the tests use (360, 640)
        // as a point on it and (20, 20) as a point beside it.
        engine().screen().width = 720;
        engine().screen().height = 1280;
        engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [
          {"name": "Canvas", "components": [{"type": "Engine.UI.Canvas"}], "children": [
            {"name": "Panel", "components": [
              {"type": "Engine.UI.RectTransform", "fields": {"sizeDelta": [200, 100]}},
              {"type": "Engine.UI.Image"}]}]}]})"));
    }
    // Compares red, green and blue and leaves alpha out. The tolerance is there for JPEG pictures,
    // which do not keep exact colours and have no alpha.
    static bool near(Color32 a, Color32 b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
    }
};

TEST_F(UtilSceneTest, ClickOnUIReadsTheMouseOnDesktopsAndTheFirstMovingTouchOnPhones) {
    panel();
    feed("2 mouse move 360 640\n4 mouse move 20 20\n");
    // The feed is played by frame number: after two frames the mouse is over the panel, and after
    // two more it has moved off.
    frames(2);
    EXPECT_TRUE(Util::ClickOnUI());
    frames(2);
    EXPECT_FALSE(Util::ClickOnUI());

    // The platform is chosen when the engine starts, hence the restart. The panel is gone with the
    // old engine, and the feed's frame numbers count from the new start.
    startEngine({.platform = RuntimePlatform::Android});
    panel();
    // A touch over the panel: began and moved count, stationary and ended do not.
    feed("2 touch 3 began 360 640\n3 touch 3 moved 362 640\n5 touch 3 ended 362 640\n");
    frames(2);
    EXPECT_TRUE(Util::ClickOnUI());
    frames(1);
    EXPECT_TRUE(Util::ClickOnUI());
    // The feed has no line for frame 4, so the touch still rests on the panel there but counts as
    // stationary.
    frames(1);
    EXPECT_FALSE(Util::ClickOnUI()) << "a stationary touch";
    frames(1);
    EXPECT_FALSE(Util::ClickOnUI()) << "an ended touch";
    frames(1);
    EXPECT_FALSE(Util::ClickOnUI()) << "no touch";
}

TEST_F(UtilSceneTest, GetRaycastHitFindsTheNearestColliderOnTheMaskedLayers) {
    // Each box goes on a layer of its own, so that a mask can pick out one of them.
    auto box = [&](const char* name, float z, int layer) {
        GameObject* go = engine().createObject(name);
        go->setLayer(layer);
        go->transform()->setPosition({0, 0, z});
        go->AddComponent<BoxCollider>();
        return go;
    };
    GameObject* nearBox = box("Near", 0, 8);
    GameObject* farBox = box("Far", 5, 9);
    // The ray starts at z -10 and runs through both boxes. The near one, 1 unit deep around z 0,
    // is met at -0.5 after 9.5 units, and the far one around z 5 after 14.5.
    const Ray ray{{0, 0, -10}, {0, 0, 1}};
    struct Row {
        const char* what;
        float distance;
        int mask;
        GameObject* hit;  // none: no hit
    };
    // The mask has one bit per layer, so 1 << 9 leaves the near box on layer 8 out and the ray
    // goes on to the far one. A reach of 9 stops half a unit short of the near box.
    const Row rows[] = {
        {"every layer", 100, Physics::AllLayers, nearBox},
        {"only the far box's layer", 100, 1 << 9, farBox},
        {"the near box out of reach", 9, Physics::AllLayers, nullptr},
        {"no layer", 100, 0, nullptr},
    };
    for (const Row& r : rows) {
        const HitInfo info = Util::GetRaycastHit(ray, r.distance, r.mask);
        EXPECT_EQ(info.flag, r.hit != nullptr) << r.what;
        if (r.hit) {
            EXPECT_EQ(info.hit.collider->gameObject(), r.hit) << r.what;
            EXPECT_NEAR(info.hit.distance, r.hit == nearBox ? 9.5f : 14.5f, 1e-4) << r.what;
        }
    }
}

TEST_F(UtilSceneTest, UpdateDropDownItemReplacesTheOptionsAndShowsTheFirst) {
    engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [
      {"name": "Canvas", "components": [{"type": "Engine.UI.Canvas"}], "children": [
        {"name": "Drop", "components": [{"type": "Engine.UI.Dropdown", "fields": {"captionText": {"ref": "Canvas/Drop/Caption"},
           "options": ["a", "b", "c", "d"]}}],
         "children": [{"name": "Caption", "components": [{"type": "Engine.UI.Text"}]}]}]}]})"));
    auto* drop = GameObject::Find("Canvas/Drop")->GetComponent<Dropdown>();
    Text* caption = drop->captionText.get();
    // Moves the selection off the first option, so that the checks below can tell the caption from
    // the index.
    drop->setValue(2);
    Util::UpdateDropDownItem(drop, {"Low", "Mid", "High"});
    EXPECT_EQ(drop->optionTexts(), (StringList{"Low", "Mid", "High"}));
    EXPECT_EQ(caption->text, "Low");
    // The caption goes back to the first option, but the selected index is left as it was. The
    // same holds for an empty list, where the caption becomes empty.
    EXPECT_EQ(drop->value(), 2);
    Util::UpdateDropDownItem(drop, {});
    EXPECT_TRUE(drop->options.empty());
    EXPECT_EQ(caption->text, "");
    EXPECT_EQ(drop->value(), 2);
    Util::UpdateDropDownItem(nullptr, {"x"});  // nothing to update
}

TEST_F(UtilSceneTest, ResetShaderAndSetMaterialTexture) {
    const std::string source =
        testsupport::readFile(testsupport::sourceDir() + "/engine/render/shaders/Unlit-Texture.shader");
    // Copies as a bundle brings them: same names, other objects.
    auto copyOf = [&](const std::string& name) {
        std::string text = source;
        // 15 is the length of the quoted name, 13 characters and two quotes. If the shader source
        // ever names itself differently, find gives npos and replace throws.
        text.replace(text.find("\"Unlit/Texture\""), 15, "\"" + name + "\"");
        auto shader = Shader::Parse(text);
        // EXPECT, since an ASSERT cannot be used in a lambda that returns a value.
        EXPECT_TRUE(shader) << name;
        return shader;
    };
    // The shader the engine itself finds under this name. The copies are other objects with the
    // same name, so comparing pointers shows whether a material was switched over.
    const ShaderPtr installed = Shader::Find("Unlit/Texture");
    ASSERT_TRUE(installed);
    auto loose = std::make_shared<Material>(copyOf("Unlit/Texture"));
    auto unknown = std::make_shared<Material>(copyOf("Custom/NotInstalled"));
    // Kept so that the check below can show the material still has the very same shader: a name
    // that is not installed leaves it alone.
    const ShaderPtr unknownShader = unknown->shader();
    Util::ResetShader(loose.get());
    EXPECT_EQ(loose->shader(), installed);
    Util::ResetShader(unknown.get());
    EXPECT_EQ(unknown->shader(), unknownShader);

    // A scene object: its renderers and those of its active descendants.
    GameObject* root = engine().createObject("Root");
    GameObject* on = engine().createObject("On");
    GameObject* off = engine().createObject("Off");
    on->transform()->SetParent(root->transform(), false);
    off->transform()->SetParent(root->transform(), false);
    // Inactive before the reset, so the walk from the root passes over its renderer and its
    // material keeps the copied shader.
    off->SetActive(false);
    auto onMaterial = std::make_shared<Material>(copyOf("Unlit/Texture"));
    auto offMaterial = std::make_shared<Material>(copyOf("Unlit/Texture"));
    on->AddComponent<MeshRenderer>()->setSharedMaterial(onMaterial);
    off->AddComponent<MeshRenderer>()->setSharedMaterial(offMaterial);
    Util::ResetShader(root);
    EXPECT_EQ(onMaterial->shader(), installed);
    EXPECT_NE(offMaterial->shader(), installed);
    // Null has to be accepted without a crash.
    Util::ResetShader(nullptr);

    auto tex = rendertest::solidTexture(2, 2, {1, 2, 3, 255});
    Util::SetMaterialTexture(loose.get(), "_MainTex", tex.get());
    // The helper takes a plain pointer, yet the material ends up with the same texture object that
    // tex owns.
    EXPECT_EQ(loose->GetTexture("_MainTex").texture, tex);
    // A null texture empties the slot.
    Util::SetMaterialTexture(loose.get(), "_MainTex", nullptr);
    EXPECT_FALSE(loose->GetTexture("_MainTex"));
}

TEST_F(UtilSceneTest, DeviceFunctions) {
    EXPECT_EQ(Util::GetUserId(), "");
    // The id is the first argument after the program name; without a command line it is the empty
    // string checked above.
    startEngine({.commandLine = {"norhaven", "player-42", "--fast"}});
    EXPECT_EQ(Util::GetUserId(), "player-42");
    Util::OnVibrate();
    EXPECT_EQ(Handheld::vibrationCount(), 1);

    struct Row {
        std::string url;
        bool opened;
    };
    // Each row is an address and whether it may reach the platform. Schemes are compared without
    // regard to case and with %-escapes taken into account. The last two rows mark the length
    // limit: the part before the filler is 20 characters, so the first is exactly 2048 long and is
    // opened, and the next, with 2049, is refused.
    const Row rows[] = {
        {"https://example.com/store?id=1", true},
        {"market://details?id=com.example.app", true},
        {"weixin://", true},  // another application's own scheme
        {"mailto:", false},   // nothing after the scheme
        {"file:///data/data/secret.db", false},
        {"javascript:alert(1)", false},
        {"INTENT:#Intent;component=x/y;end", false},
        {"content://contacts/people", false},
        {"https://example.com/a b", false},
        {"https://example.com/\n--flag", false},
        {"/bin/sh", false},
        {"-e https://example.com", false},
        {"", false},
        // %-escapes and case hiding a refused scheme
        {"%6Aavascript:alert(1)", false},
        {"java%73cript:alert(1)", false},
        {"javascript%3Aalert(1)", false},
        {"JaVaScRiPt:alert(1)", false},
        {"https://example.com/%0d%0aSet-Cookie:%20a=b", true},  // escapes inside a web address stay escaped
        {"data:text/html;base64,PHNjcmlwdD4=", false},
        {"vbscript:msgbox(1)", false},
        {"jar:file:///x.apk!/classes.dex", false},
        {" https://example.com", false},
        {"https:", false},
        {std::string("https://example.com/\x01"), false},
        {std::string("https://example.com/\x7f"), false},
        {"https://example.com/" + std::string(2048 - 20, 'a'), true},
        {"https://example.com/" + std::string(2049 - 20, 'a'), false},
    };
    size_t opened = 0;
    for (const Row& r : rows) {
        Util::OpenOtherApp(r.url);
        if (r.opened) ++opened;
        // Checked after each row, so a refused address that slipped through is reported by name
        // and not just as a wrong total at the end.
        EXPECT_EQ(engine().openedUrls().size(), opened) << r.url;
        if (r.opened) {
            // An opened address is passed on unchanged, with its escapes as they were written.
            EXPECT_EQ(engine().openedUrls().back(), r.url);
        }
    }
    // One error line for each refused row: 10 up to the empty string and 12 after it. A new
    // refused row has to be added to this sum.
    EXPECT_EQ(errorLines().size(), 10u + 12u);
    // A refused URL is logged with its control characters escaped, on one line.
    for (const std::string& line : errorLines())
        if (line.find("--flag") != std::string::npos) {
            // The line break appears as the four characters \x0a, so the text behind it cannot
            // start a log line of its own.
            EXPECT_NE(line.find("https://example.com/\\x0a--flag"), std::string::npos) << line;
        }
}

TEST_F(UtilSceneTest, GetTextsAndClearMemory) {
    engine().instantiateSceneData(nlohmann::json::parse(R"({"objects": [
      {"name": "Root", "components": [{"type": "Engine.UI.Canvas"}, {"type": "Engine.UI.Text"}], "children": [
        {"name": "A", "components": [{"type": "Engine.UI.Text"}], "children": [
          {"name": "A1", "components": [{"type": "Engine.UI.Text"}]}]},
        {"name": "Hidden", "active": false, "components": [{"type": "Engine.UI.Text"}]}]}]})"));
    GameObject* root = GameObject::Find("Root");
    const std::vector<Text*> texts = Util::GetTexts(root);
    // The root's own text, A and A1; the inactive child is left out. This is an ASSERT because the
    // next line reads the third entry.
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[2]->gameObject()->name(), "A1");
    EXPECT_TRUE(Util::GetTexts(nullptr).empty());

    auto idle = RenderTexture::GetTemporary(8, 8);
    auto busy = RenderTexture::GetTemporary(4, 4);
    // Releasing a temporary texture returns it to the pool and does not destroy it. ClearMemory
    // then frees the idle one and has to spare the other, which is still in use.
    RenderTexture::ReleaseTemporary(idle);
    Util::ClearMemory();
    EXPECT_TRUE(idle->isDestroyed());
    EXPECT_FALSE(busy->isDestroyed());
    RenderTexture::ReleaseTemporary(busy);
}

// MergeImage stacks bottom-up, left-aligned, on transparent black.
TEST_F(UtilSceneTest, MergeImageStacksTheImagesBottomUp) {
    const Color32 blue{20, 40, 230, 255}, green{30, 220, 60, 255};
    // The result is as wide as the widest image and as high as all of them together: 1080 and 2400
    // + 1280 = 3680.
    const Bytes jpeg = UtilInternals::MergeImage(
        {rendertest::solidTexture(1080, 2400, blue), rendertest::solidTexture(720, 1280, green)});
    EXPECT_TRUE(log_.contains(LogLevel::Info, "1080:3680"));
    EXPECT_TRUE(log_.contains(LogLevel::Info, std::to_string(jpeg.size())));
    ASSERT_EQ(ImageCodec::Sniff(jpeg), ImageFormat::Jpeg);
    const auto img = ImageCodec::Decode(jpeg);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 1080);
    ASSERT_EQ(img->height, 3680);
    // Row 0 is the bottom row, so the first image of the list fills rows 0 to 2399 and the second
    // starts at 2400.
    auto at = [&](int x, int y) { return img->pixels[size_t(y) * 1080 + x]; };
    // The probes stay 10 pixels away from the edges, because JPEG blurs colours across a border. x
    // 730 is just to the right of the 720 wide green image.
    EXPECT_TRUE(near(at(10, 10), blue, 8));
    EXPECT_TRUE(near(at(1070, 2390), blue, 8));
    EXPECT_TRUE(near(at(10, 2410), green, 8));
    EXPECT_TRUE(near(at(710, 3670), green, 8));
    EXPECT_TRUE(near(at(730, 2410), (Color32{0, 0, 0, 255}), 8)) << "uncovered: black once the alpha is dropped";
    EXPECT_TRUE(near(at(1070, 3670), (Color32{0, 0, 0, 255}), 8));

    EXPECT_TRUE(UtilInternals::MergeImage({}).empty());
    // One missing image spoils the whole merge: nothing is returned, even though the other image
    // is fine.
    EXPECT_TRUE(UtilInternals::MergeImage({rendertest::solidTexture(4, 4, blue), nullptr}).empty());
    EXPECT_TRUE(expectedError("MergeImage: an image of the list is missing"));
    // Each image is small by itself, but side and height add up badly: 16000 wide and 10 + 10 +
    // 16000 = 16020 high, over 256 million pixels. The size of the result is what gets refused.
    EXPECT_TRUE(
        UtilInternals::MergeImage({rendertest::solidTexture(16000, 10, blue), rendertest::solidTexture(16000, 10, blue),
                                   rendertest::solidTexture(10, 16000, blue)})
            .empty());
    EXPECT_TRUE(expectedError("MergeImage: 16000x16020 is too large"));
}

// Adds a renderer that draws without a window, and a scene in which the colour of each probed
// pixel is known.
class UtilCaptureTest : public UtilSceneTest {
protected:
    static constexpr int kW = 24, kH = 16;
    // The renderer and the engine are told the same size, 24 x 16, which is also the size the
    // screenshots are expected to have.
    void SetUp() override {
        UtilSceneTest::SetUp();
        Renderer& r = Renderer::instance();
        r.open({RenderBackend::Headless, kW, kH});
        ASSERT_TRUE(r.available()) << r.lastError();
        r.setScreenSize(kW, kH);
        r.attach(engine());
        engine().screen().width = kW;
        engine().screen().height = kH;
    }
    // A camera 4 units high over the 24x16 screen with a red 2x2-unit sprite in the middle.
    Camera* scene() {
        // The capture looks its camera up by this object name, so the name must stay as it is.
        GameObject* go = engine().createObject("MainCamera");
        go->transform()->setPosition({0, 0, -10});
        auto* cam = go->AddComponent<Camera>();
        // The size is half the height of the view: 4 units on 16 pixels make 4 pixels per unit.
        cam->orthographicSize = 2;
        cam->backgroundColor = {0, 0, 1, 1};
        GameObject* s = engine().createObject("Sprite");
        auto* sr = s->AddComponent<SpriteRenderer>();
        // 8 pixels at 4 per unit are 2 units, so the sprite covers x 8 to 16 and y 4 to 12 of the
        // screen, with the blue background around it.
        sr->sprite = Sprite::Create(rendertest::solidTexture(8, 8, {255, 0, 0, 255}), {0, 0, 8, 8}, {0.5f, 0.5f}, 4);
        return cam;
    }
};

TEST_F(UtilCaptureTest, ScreenshotIsTheCaptureCameraViewAsPng) {
    // Called before any camera exists. The capture after scene() works, so the failed lookup is
    // not remembered.
    EXPECT_TRUE(Util::Screenshot().empty());
    EXPECT_TRUE(expectedError("CaptureScreen: no camera on an object named \"MainCamera\""));
    Camera* cam = scene();
    const Bytes png = Util::Screenshot();
    ASSERT_EQ(ImageCodec::Sniff(png), ImageFormat::Png);
    const auto img = ImageCodec::Decode(png);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, kW);
    ASSERT_EQ(img->height, kH);
    auto at = [&](int x, int y) { return img->pixels[size_t(y) * kW + x]; };
    // PNG loses nothing, so the colours are compared exactly here, unlike in the JPEG tests.
    EXPECT_EQ(at(12, 8), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(at(1, 1), (Color32{0, 0, 255, 255}));
    EXPECT_FALSE(cam->targetTexture) << "the camera draws to the screen again";

    // A destroyed capture camera is looked up again by name.
    Handle<GameObject> old(cam->gameObject());
    // Destroy takes effect with the next frame. The handle then turns false, which proves that the
    // old camera is really gone before the second capture.
    Destroy(cam->gameObject());
    frames(1);
    ASSERT_FALSE(old);
    GameObject* again = engine().createObject("MainCamera");
    again->transform()->setPosition({0, 0, -10});
    // Green instead of blue, so the corner pixel tells which camera drew the picture.
    again->AddComponent<Camera>()->backgroundColor = {0, 1, 0, 1};
    const auto second = ImageCodec::Decode(Util::Screenshot());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->pixels[0], (Color32{0, 255, 0, 255}));
}

TEST_F(UtilCaptureTest, ScreenshotOfASpriteStacksTheViewAboveItsWholeTexture) {
    scene();
    // The sprite shows only part of its 30x10 texture; the whole texture goes in.
    auto sheet = rendertest::solidTexture(30, 10, {250, 250, 40, 255});
    // The sprite's rectangle is the left third of the sheet.
    auto sprite = Sprite::Create(sheet, {0, 0, 10, 10}, {0.5f, 0.5f}, 4);
    const Bytes jpeg = Util::Screenshot(sprite.get());
    ASSERT_EQ(ImageCodec::Sniff(jpeg), ImageFormat::Jpeg);
    const auto img = ImageCodec::Decode(jpeg);
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, 30);
    // The sheet, 10 high, lies at the bottom and the 24 x 16 view above it, which gives 30 x 26.
    ASSERT_EQ(img->height, 10 + kH);
    auto at = [&](int x, int y) { return img->pixels[size_t(y) * 30 + x]; };
    // x 28 is outside the sprite's rectangle, so its colour shows that the whole sheet was used.
    // The tolerances are wide because the coloured areas are only a few pixels across and JPEG
    // mixes them at the edges.
    EXPECT_TRUE(near(at(28, 2), (Color32{250, 250, 40, 255}), 12));
    EXPECT_TRUE(near(at(12, 10 + 8), (Color32{255, 0, 0, 255}), 24));
    EXPECT_TRUE(near(at(1, 10 + kH - 2), (Color32{0, 0, 255, 255}), 24));
    EXPECT_TRUE(near(at(28, 10 + kH - 2), (Color32{0, 0, 0, 255}), 24)) << "beside the narrower view";
    EXPECT_TRUE(log_.contains(LogLevel::Info, "30:26"));

    // Passing null picks the overload that takes a sprite, which returns nothing and logs the
    // error, although a camera is present.
    EXPECT_TRUE(Util::Screenshot(nullptr).empty());
    EXPECT_TRUE(expectedError("Screenshot: no sprite texture"));
}

}  // namespace
