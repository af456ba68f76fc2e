/*
 * Drives the pack tool as a separate process and checks its bundles by loading them with the
 * engine's own classes. The fixture writes a small source tree of images, sounds, text, a
 * template, a material and an atlas, plus a rules file beside it. One test packs that tree, walks
 * through the loaded assets, and then feeds the output to the tool's list and inspect commands.
 * The other damages the tree in one way at a time and expects exit code 1 with a message that
 * points to the cause.
 */
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/MaterialDescription.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ShaderDescription.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/SpriteAtlasManager.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using testsupport::readFile;
using testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

// Runs a command; its exit code, with stdout and stderr in output.
int run(const std::string& command, std::string* output = nullptr) {
    std::string out;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    char buf[4096];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    const int status = pclose(p);
    if (output) *output = out;
    // A command ended by a signal has no exit code and gives -1, which matches none of the codes
    // the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string png(int w, int h, Color32 c) {
    // Widening w first makes the pixel count a size_t product rather than an int one.
    const auto bytes = ImageCodec::EncodePng(w, h, std::vector<Color32>(size_t(w) * h, c));
    return {bytes.begin(), bytes.end()};
}

// A mono 16-bit WAV of a short ramp.
std::string wav(int frames) {
    std::string out;
    // Appends the low bytes of v, lowest first, as WAV requires: put(48000, 4) writes 80 BB 00 00.
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
    };
    out += "RIFF";
    // The RIFF size leaves out the eight bytes of the tag and the size itself. 480 frames give 36
    // + 960 = 996 in a file of 1004 bytes.
    put(36 + frames * 2, 4);
    out += "WAVEfmt ";
    // The 16-byte format chunk: PCM, one channel, 48000 frames and 96000 bytes a second, 2 bytes
    // per frame, 16 bits per sample. The byte rate and frame size follow from the others, so a
    // change to one needs the rest adjusted.
    put(16, 4), put(1, 2), put(1, 2), put(48000, 4), put(96000, 4), put(2, 2), put(16, 2);
    out += "data";
    put(frames * 2, 4);
    // With 480 frames the last sample is 479 * 64 = 30656, still within the positive 16-bit range;
    // from 512 frames on the ramp would wrap to negative values.
    for (int i = 0; i < frames; ++i) put(uint16_t(i * 64), 2);
    return out;
}

std::vector<uint8_t> bytesOf(const fs::path& p) {
    const std::string s = readFile(p);
    return {s.begin(), s.end()};
}

// Holds the source tree and the output folder for both tests. The expectations below quote names,
// sizes and colors from SetUp(), so a change there has to be followed in the tests.
class BundleToolTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        src_ = dir_ / "src";
        out_ = dir_ / "out";
        // One 32x16 sheet, which the json of the same name cuts into two 16x16 sprites side by
        // side.
        writeFile(src_ / "UI/Main/hero.png", png(32, 16, {255, 0, 0, 255}));
        writeFile(src_ / "UI/Main/hero.json", R"({"pixelsPerUnit": 16, "readable": true, "sprites": [
            {"name": "hero_idle", "rect": [0, 0, 16, 16], "pivot": [0.5, 0]},
            {"name": "hero_run", "rect": [16, 0, 16, 16], "border": [1, 2, 3, 4]}]})");
        writeFile(src_ / "UI/Main/Panel.json", R"({"name": "Panel", "children": [{"name": "Icon"}]})");
        writeFile(src_ / "UI/Main/notes.txt", "雪");
        // The texture lies in UI/Common, another folder and so another bundle. This reference is
        // what gives ui/main its dependency in the manifest.
        writeFile(src_ / "UI/Main/glow.mat.json",
                  R"({"shader": "Custom/Glow", "keywords": ["WIPE"], "textures": {"_MainTex": "UI/Common/bg.png"}})");
        // Shares the asset name "glow" with the material; the test tells the two apart by the type
        // it asks for.
        writeFile(src_ / "UI/Main/glow.shader.json", R"({"name": "Custom/Glow"})");
        writeFile(src_ / "UI/Main/click.wav", wav(480));
        writeFile(src_ / "UI/Common/bg.png", png(4, 4, {0, 255, 0, 255}));
        writeFile(src_ / "UI/Icons/coin.png", png(8, 8, {255, 255, 0, 255}));
        writeFile(src_ / "UI/Icons/gem.png", png(12, 6, {0, 0, 255, 255}));
        // Names a folder rather than single images, so both coin.png and gem.png go into the
        // atlas.
        writeFile(src_ / "_main_spriteatlas_icons/Icons.spriteatlas.json",
                  R"({"sprites": ["UI/Icons"], "padding": 1})");
        writeFile(dir_ / "rules.json", R"({"compression": "zstd"})");
    }
    // The arguments pass through a shell unquoted, so paths must hold no blanks or shell
    // characters.
    int pack(const std::string& args, std::string* output = nullptr) {
        return run(testsupport::packTool() + " " + args, output);
    }
    // The key is the path below the output folder, such as "ui/main.unity3d".
    std::shared_ptr<AssetBundle> open(const std::string& key) {
        return AssetBundle::LoadFromMemory(bytesOf(out_ / key));
    }
    fs::path src_, out_;
};

TEST_F(BundleToolTest, BuildsBundlesTheEngineLoadsAndTheListTakes) {
    std::string output;
    ASSERT_EQ(
        pack("bundle " + src_.string() + " " + out_.string() + " --rules " + (dir_ / "rules.json").string(), &output),
        0)
        << output;
    // Source folders become lower-case keys: UI/Main turns into ui/main.unity3d.
    for (const char* key : {"ui/main.unity3d", "ui/common.unity3d", "ui/icons.unity3d",
                            "_main_spriteatlas_icons.unity3d", "bundles.manifest"})
        EXPECT_TRUE(fs::exists(out_ / key)) << key;

    auto manifestBundle = open("bundles.manifest");
    ASSERT_NE(manifestBundle, nullptr);
    auto manifest = manifestBundle->LoadAsset<AssetBundleManifest>(AssetBundleManifest::kManifestName);
    ASSERT_NE(manifest, nullptr);
    EXPECT_EQ(manifest->GetAllAssetBundles(),
              (std::vector<std::string>{"_main_spriteatlas_icons.unity3d", "ui/common.unity3d", "ui/icons.unity3d",
                                        "ui/main.unity3d"}));
    EXPECT_EQ(manifest->GetAllDependencies("ui/main.unity3d"), (std::vector<std::string>{"ui/common.unity3d"}))
        << "the material's texture lives in ui/common";

    auto common = open("ui/common.unity3d");
    auto ui = open("ui/main.unity3d");
    ASSERT_TRUE(common && ui);
    auto idle = ui->LoadAsset<Sprite>("hero_idle");
    auto runSprite = ui->LoadAsset<Sprite>("hero_run");
    ASSERT_TRUE(idle && runSprite);
    // Compares pointers: the sprite must share the sheet's texture object, not carry a copy of it.
    EXPECT_EQ(idle->texture, ui->LoadAsset<Texture>("hero"));
    EXPECT_TRUE(idle->texture->isReadable());
    // x = 20 lies in the half of hero_run, which shows that idle->texture is the whole sheet and
    // not a 16-pixel cutout.
    EXPECT_EQ(idle->texture->GetPixel(20, 3), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(idle->pivot.y, 0);
    EXPECT_EQ(idle->pixelsPerUnit, 16);
    EXPECT_EQ(runSprite->rect, (Rect{16, 0, 16, 16}));
    EXPECT_EQ(runSprite->border, (Vector4{1, 2, 3, 4}));
    EXPECT_EQ(ui->LoadAsset<TextAsset>("notes")->text(), "雪");
    auto click = std::dynamic_pointer_cast<engine::AudioClip>(ui->LoadAsset("click", "AudioClip"));
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->samples(), 480);
    auto mat = ui->LoadAsset<MaterialDescription>("glow");
    ASSERT_NE(mat, nullptr);
    // The material's texture must be the very object the separately opened common bundle hands
    // out, so the reference is resolved across bundles.
    EXPECT_EQ(mat->textures.at("_MainTex"), common->LoadAsset<Texture>("bg"));
    EXPECT_EQ(ui->LoadAsset<ShaderDescription>("glow")->shaderName, "Custom/Glow");
    GameObject* panel = ui->LoadAsset<ObjectTemplate>("Panel")->Instantiate();
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->transform()->Find("Icon"), nullptr);

    // Icons are packed into the atlas bundle; their own bundle holds late-bound sprites.
    std::shared_ptr<AssetBundle> atlasBundle;
    // Turns a tag into a bundle key: "Icons" becomes "_main_spriteatlas_icons.unity3d". The bundle
    // is kept in a variable outside the callback, so it outlives the call and the checks below can
    // still use its sprites.
    SpriteAtlasManager::AddAtlasRequestedListener([&](const std::string& tag, const SpriteAtlasManager::Deliver& d) {
        std::string key = "_main_spriteatlas_" + tag + ".unity3d";
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        atlasBundle = open(key);
        d(atlasBundle ? atlasBundle->LoadAsset<SpriteAtlas>(tag) : nullptr);
    });
    auto icons = open("ui/icons.unity3d");
    // The image must not be stored a second time as a texture of its own.
    EXPECT_EQ(icons->LoadAsset<Texture>("gem"), nullptr);
    auto gem = icons->LoadAsset<Sprite>("gem");
    ASSERT_TRUE(gem && gem->texture);
    EXPECT_EQ(gem->texture->name(), "Icons");
    const Rect r = gem->textureRect;
    EXPECT_EQ(r.width, 12);
    auto page = gem->texture;
    // The sheet above became readable through its json; the atlas page has no such setting, so it
    // is switched here before its pixels are read.
    page->setReadable(true);
    // textureRect places the 12x6 icon on the page, so the offset (5, 2) falls inside it. Reading
    // at the page's origin could hit the other icon or padding.
    EXPECT_EQ(page->GetPixel(int(r.x) + 5, int(r.y) + 2), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(icons->LoadAsset<Sprite>("coin")->texture, page);

    // The same input gives the same bytes.
    const std::string first = readFile(out_ / "ui/main.unity3d");
    // Packs into the filled output folder, so this also shows that existing bundles can be written
    // over.
    ASSERT_EQ(pack("bundle " + src_.string() + " " + out_.string() + " --rules " + (dir_ / "rules.json").string()), 0);
    EXPECT_EQ(readFile(out_ / "ui/main.unity3d"), first);

    // The output is a resource folder the list command takes as it is.
    ASSERT_EQ(pack("list " + out_.string() + " --version 3 --text t", &output), 0) << output;
    const std::string list = readFile(out_ / "files.txt");
    // The leading line break and the closing bar pin the match to a whole path at the start of a
    // line.
    EXPECT_NE(list.find("\n_main_spriteatlas_icons.unity3d|"), std::string::npos) << list;
    EXPECT_NE(list.find("\nui/main.unity3d|"), std::string::npos) << list;

    ASSERT_EQ(pack("inspect " + (out_ / "ui/main.unity3d").string(), &output), 0) << output;
    EXPECT_NE(output.find("bundle ui/main.unity3d"), std::string::npos) << output;
    EXPECT_NE(output.find("hero_idle"), std::string::npos);
    EXPECT_NE(output.find("zstd"), std::string::npos);
    ASSERT_EQ(pack("inspect " + (out_ / "bundles.manifest").string(), &output), 0);
    EXPECT_NE(output.find("ui/main.unity3d -> ui/common.unity3d"), std::string::npos) << output;
    writeFile(dir_ / "junk.unity3d", "not a bundle at all, just words");
    EXPECT_EQ(pack("inspect " + (dir_ / "junk.unity3d").string(), &output), 1);
    EXPECT_NE(output.find("not a bundle"), std::string::npos) << output;
}

// Pairs a change to the good source tree with a part of the message it must cause. The messages
// name the file, bundle or rule at fault, so a refusal for some other reason does not pass.
TEST_F(BundleToolTest, RefusesSourcesItCannotPack) {
    struct Case {
        const char* what;
        std::function<void()> spoil;
        const char* message;
    };
    // The cycle arises because ui/main already needs ui/common through the material, and the rule
    // adds the way back. The sprite fails as 30 + 16 = 46 exceeds the sheet's width of 32. The
    // duplicate is an image whose name equals that of a sprite cut from hero.png.
    const Case cases[] = {
        {"cycle", [&] { writeFile(dir_ / "rules.json", R"({"dependencies": {"UI/Common": ["ui/main"]}})"); },
         "cycle: ui/common.unity3d -> ui/main.unity3d -> ui/common.unity3d"},
        {"top-level file", [&] { writeFile(src_ / "loose.txt", "x"); }, "top of the source folder"},
        {"bad template", [&] { writeFile(src_ / "UI/Main/Bad.json", R"({"name": 3})"); }, "Bad.json"},
        {"sprite outside its sheet",
         [&] { writeFile(src_ / "UI/Main/hero.json", R"({"sprites": [{"name": "x", "rect": [30, 0, 16, 16]}]})"); },
         "inside the image"},
        {"not audio", [&] { writeFile(src_ / "UI/Main/click.wav", "text"); }, "not a WAV or Ogg"},
        // Content that only a decoder can tell from the real thing names itself at pack time.
        {"noise after a WAV header",
         [&] {
             std::mt19937 random(7);
             std::string noise = "RIFF\x40\x1f\0\0WAVE";
             for (int i = 0; i < 8000; ++i) noise.push_back(char(random()));
             writeFile(src_ / "UI/Main/noise.wav", noise);
         },
         "UI/Main/noise.wav: "},
        {"cut PNG",
         [&] {
             // Keeps the first half, so the file still starts as a valid PNG and only reading
             // further shows the damage.
             auto b = png(64, 64, {9, 9, 9, 255});
             writeFile(src_ / "UI/Common/cut.png", std::string(b.begin(), b.begin() + b.size() / 2));
         },
         "UI/Common/cut.png"},
        {"broken template", [&] { writeFile(src_ / "UI/Main/Broken.json", R"({"name": "Broken", "children": [)"); },
         "UI/Main/Broken.json"},
        {"atlas of nothing",
         [&] { writeFile(src_ / "_main_spriteatlas_icons/Icons.spriteatlas.json", R"({"sprites": ["UI/None"]})"); },
         "names no image"},
        {"bad compression", [&] { writeFile(dir_ / "rules.json", R"({"compression": "rar"})"); }, "lz4, zstd or none"},
        {"duplicate", [&] { writeFile(src_ / "UI/Main/hero_idle.png", png(2, 2, {})); }, "added twice"},
    };
    for (const auto& c : cases) {
        // Restores the good tree and rules.json before each change, so that only the current one
        // can cause the refusal.
        SetUp();
        c.spoil();
        std::string output;
        EXPECT_EQ(pack("bundle " + src_.string() + " " + out_.string() + " --rules " + (dir_ / "rules.json").string(),
                       &output),
                  1)
            << c.what;
        EXPECT_NE(output.find(c.message), std::string::npos) << c.what << ": " << output;
        // SetUp() overwrites its own files but does not know added ones such as loose.txt, so the
        // whole source folder goes.
        fs::remove_all(src_);
        fs::remove_all(out_);
    }
}

}  // namespace
