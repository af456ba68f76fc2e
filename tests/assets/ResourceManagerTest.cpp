/*
 * Checks how names turn into bundle keys, how bundles open after their dependencies, and what a
 * failed load logs and remembers. The fixture packs a small source tree into the data folder, and
 * the tests then load from it through the one ResourceManager instance. Loads depend on a manifest
 * read by Initialize; before that they fail with an error naming the key. Several tests rename,
 * cut or replace bundle files between loads, so the order of loads and unloads decides whether a
 * file is read again. LastFailure gives the reason of the latest load or Initialize.
 */
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>

#include "assets/AtlasLoad.h"
#include "assets/ResourceManager.h"
#include "engine/assets/AssetPayload.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ShaderDescription.h"
#include "engine/codec/CaseMapping.h"
#include "engine/ui/Text.h"
#include "util/Util.h"
#include "tests/support/DevServerProcess.h"
#include "tests/support/ShellTest.h"

using namespace GameWork;
using engine::AssetBundle;
using engine::LogLevel;
using testsupport::readFile;
using testsupport::writeFile;
namespace fs = std::filesystem;

namespace {

// Gives a one-colour PNG as a string, the form writeFile takes. The width is widened to size_t
// before the multiplication, so the pixel count is not computed in int.
std::string png(int w, int h, engine::Color32 c) {
    const auto bytes = engine::ImageCodec::EncodePng(w, h, std::vector<engine::Color32>(size_t(w) * h, c));
    return {bytes.begin(), bytes.end()};
}

// Bundles built by norhaven-pack into the player's data folder.
class ResourceManagerTest : public testsupport::ShellTest {
protected:
    // Writes the source tree and runs the pack tool on it. The base SetUp has to come first,
    // because the sources are placed under dir_. Each source folder with assets ends up as one
    // bundle, for example UI/Main as ui/main.unity3d.
    void SetUp() override {
        ShellTest::SetUp();
        // Keys are appended straight to this string later, as in data_ + "ui/common.unity3d", so
        // it has to end in a separator.
        data_ = Util::DataPath();
        const fs::path src = dir_ / "src";
        // The picture is 48 wide and its description cuts three 16 wide sprites at x 0, 16 and 32.
        // The last offset is how a test recognises sprite "c".
        writeFile(src / "UI/Main/hero.png", png(48, 16, {255, 0, 0, 255}));
        writeFile(src / "UI/Main/hero.json", R"({"sprites": [{"name": "a", "rect": [0, 0, 16, 16]},
            {"name": "b", "rect": [16, 0, 16, 16]}, {"name": "c", "rect": [32, 0, 16, 16]}]})");
        writeFile(src / "UI/Main/Panel.json", R"({"name": "Panel", "children": [{"name": "Icon"}]})");
        writeFile(src / "UI/Main/notes.txt", "冰");
        // The texture lives in another folder, and this reference is what makes ui/main depend on
        // ui/common.
        writeFile(src / "UI/Main/glow.mat.json",
                  R"({"shader": "Custom/Glow", "textures": {"_MainTex": "UI/Common/bg.png"}})");
        writeFile(src / "UI/Main/glow.shader.json", R"({"name": "Custom/Glow"})");
        writeFile(src / "UI/Common/bg.png", png(4, 4, {0, 255, 0, 255}));
        writeFile(src / "UI/Icons/coin.png", png(8, 8, {255, 255, 0, 255}));
        // Puts the sprites of UI/Icons into an atlas with a bundle of its own, so a sprite in
        // ui/icons gets its texture from a different bundle.
        writeFile(src / "_main_spriteatlas_icons/Icons.spriteatlas.json", R"({"sprites": ["UI/Icons"]})");
        // Error output joins standard output, so the text shown by a failing assertion includes
        // the tool's complaints.
        const std::string command = testsupport::packTool() + " bundle " + src.string() + " " + data_ + " 2>&1";
        FILE* p = popen(command.c_str(), "r");
        char buf[4096];
        std::string out;
        while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
        // The pipe is read to its end before it is closed, so the tool cannot stall on a full
        // pipe. pclose returns a wait status, which is 0 only for a normal exit with code 0.
        ASSERT_EQ(pclose(p), 0) << out;
    }
    ResourceManager& rm() { return *ResourceManager::Instance(); }
    // Reads the packed manifest and checks that the callback has already run when Initialize
    // returns. The expected count is exactly 1, so a test can use this once, but a failed
    // Initialize before it does no harm.
    void init() {
        rm().Initialize("bundles.manifest", [this] { ++inits_; });
        ASSERT_EQ(inits_, 1);
    }
    std::string data_;
    int inits_ = 0;
};

TEST_F(ResourceManagerTest, OpensBundlesWithTheirDependenciesUnderNormalisedKeys) {
    init();
    rm().Initialize("bundles.manifest", [this] { ++inits_; });
    EXPECT_EQ(inits_, 1) << "a second Initialize does not call back";
    EXPECT_EQ(rm().GetAllAssetBundles(),
              (std::vector<std::string>{"_main_spriteatlas_icons.unity3d", "ui/common.unity3d", "ui/icons.unity3d",
                                        "ui/main.unity3d"}));

    // UI/Main opens ui/main.unity3d, its dependency ui/common first.
    auto hero = rm().LoadTexture("UI/Main", "hero");
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->width(), 48);
    auto common = AssetBundle::FindLoaded("ui/common.unity3d");
    ASSERT_NE(common, nullptr);
    // Both sides are compared as pointers: the material refers to the very texture held by the
    // common bundle, not to a second copy.
    EXPECT_EQ(rm().LoadMaterial("ui/main", "glow")->textures.at("_MainTex"), common->LoadAsset<engine::Texture>("bg"));
    EXPECT_EQ(rm().LoadShader("ui/main.unity3d", "glow")->shaderName, "Custom/Glow");
    EXPECT_EQ(rm().LoadTextAsset("ui/main", "notes")->text(), "冰");
    auto panel = rm().LoadPrefab("ui/main", "Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->Instantiate()->transform()->Find("Icon"), nullptr);

    // Three names, the second missing: three places, none in the middle.
    auto sprites = rm().LoadSprites("ui/main", {"a", "nobody", "c"});
    // An empty optional means the bundle itself did not open. A missing sprite name only leaves a
    // null at its place, so results still line up with the names asked for.
    ASSERT_TRUE(sprites);
    ASSERT_EQ(sprites->size(), 3u);
    EXPECT_NE((*sprites)[0], nullptr);
    EXPECT_EQ((*sprites)[1], nullptr);
    EXPECT_EQ((*sprites)[2]->rect.x, 32);
    EXPECT_EQ(rm().LoadAudio("ui/main", "nothing"), nullptr);

    // Unloading by the name as given does nothing; by the key it closes.
    rm().UnloadAssetBundle("UI/Main", false);
    EXPECT_NE(AssetBundle::FindLoaded("ui/main.unity3d"), nullptr);
    rm().UnloadAssetBundle("ui/main.unity3d", false);
    EXPECT_EQ(AssetBundle::FindLoaded("ui/main.unity3d"), nullptr);
    EXPECT_EQ(hero->width(), 48) << "a plain unload leaves what was handed out";

    // Its dependency still open: only ui/main opens again.
    EXPECT_NE(rm().PreloadBoundle("ui/main"), nullptr);
    // The same pointer as before shows that closing ui/main did not close what it depends on.
    EXPECT_EQ(AssetBundle::FindLoaded("ui/common.unity3d"), common);

    // The extension rule is case-sensitive, before lower-casing.
    checkErrorLines();
    // PreloadBoundle looks for the extension in the name as given. ".UNITY3D" does not match, so
    // ".unity3d" is appended and the whole is lower-cased, which doubles the extension.
    // LoadTexture lower-cases first and would find ui/main.unity3d for the same name.
    EXPECT_EQ(rm().PreloadBoundle("UI/Main.UNITY3D"), nullptr);
    EXPECT_TRUE(expectedError("加载了错误的依赖abName:ui/main.unity3d.unity3d"));

    // Closing everything keeps the manifest: loads reopen from the files.
    engine::Handle<engine::Asset> heroHandle(hero.get());
    auto again = rm().LoadTexture("ui/main", "hero");
    rm().UnloadAllBundle(true);
    EXPECT_FALSE(engine::Handle<engine::Asset>(again.get())) << "thorough unload destroys handed-out assets";
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundleNames().size() == 1) << "only the manifest stays open";
    auto reopened = rm().LoadTexture("ui/main", "hero");
    ASSERT_NE(reopened, nullptr);
    EXPECT_NE(reopened, again);
    EXPECT_TRUE(heroHandle) << "assets of an earlier plain unload are not touched";
}

// A repeated load by the same name skips the checks only while no bundle has
// closed and every dependency was found open.
TEST_F(ResourceManagerTest, RepeatedLoadsStillReopenClosedOrMissingDependencies) {
    init();
    ASSERT_NE(rm().LoadTexture("UI/Main", "hero"), nullptr);
    // Only the dependency is closed and ui/main stays open, so the repeated load below has to
    // notice a bundle missing that it does not read from directly.
    rm().UnloadAssetBundle("ui/common.unity3d", false);
    ASSERT_EQ(AssetBundle::FindLoaded("ui/common.unity3d"), nullptr);
    ASSERT_NE(rm().LoadTexture("UI/Main", "hero"), nullptr);
    EXPECT_NE(AssetBundle::FindLoaded("ui/common.unity3d"), nullptr) << "a closed dependency opens again";

    rm().UnloadAllBundle(false);
    // With the file moved away the dependency cannot open. The load below still succeeds, since
    // the texture is in ui/main itself: a missing dependency is logged but does not stop the load.
    fs::rename(data_ + "ui/common.unity3d", data_ + "common.keep");
    ASSERT_NE(rm().LoadTexture("UI/Main", "hero"), nullptr);
    EXPECT_TRUE(expectedError("加载了错误的依赖abName:ui/common.unity3d"));
    fs::rename(data_ + "common.keep", data_ + "ui/common.unity3d");
    ASSERT_NE(rm().LoadTexture("UI/Main", "hero"), nullptr);
    EXPECT_NE(AssetBundle::FindLoaded("ui/common.unity3d"), nullptr) << "a dependency that failed is tried again";
    // Different spellings of one name meet in the same key and so give the same asset pointer.
    EXPECT_EQ(rm().LoadTexture("UI/MAIN", "hero"), rm().LoadTexture("ui/main", "hero"));
}

TEST_F(ResourceManagerTest, BundleKeysLowerCaseEveryLetterAsTheInvariantCultureDoes) {
    // Keys show in the dependency error of a load before the manifest is read.
    const struct {
        const char* name;
        const char* key;
    } cases[] = {
        {"UI/Ä", "ui/ä.unity3d"},
        {"Ωmega/ΣΤΟΑ", "ωmega/στοα.unity3d"},
        {"ЖИЛЬЁ/Main", "жильё/main.unity3d"},
        {"热更/ÉTÉ.UNITY3D", "热更/été.unity3d"},  // the extension compared after lower-casing
        {"bad\xFF/X", "bad\xFF/x.unity3d"},        // bytes that are not UTF-8 stay
    };
    // No manifest has been read in this test, so each load fails and both error texts show the key
    // the name was turned into.
    for (const auto& c : cases) {
        EXPECT_EQ(rm().LoadTexture(c.name, "a"), nullptr);
        EXPECT_TRUE(expectedError(std::string("加载了错误的依赖abName:") + c.key)) << c.name;
        EXPECT_TRUE(expectedError(std::string("加载资源失败！abName:") + c.key)) << c.name;
    }
    EXPECT_EQ(engine::toLowerInvariant("ÀÉÎÕÜ ÇÑ İ"), "àéîõü çñ i");
}

TEST_F(ResourceManagerTest, FailuresLogTheirTextsAndGiveNone) {
    // No manifest yet: every load fails with the dependency text.
    EXPECT_EQ(rm().LoadTexture("ui/main", "hero"), nullptr);
    EXPECT_TRUE(expectedError("加载了错误的依赖abName:ui/main.unity3d"));
    EXPECT_TRUE(expectedError("加载资源失败！abName:ui/main.unity3d"));
    EXPECT_EQ(rm().LastFailure(), LoadFailure::BundleUnreadable);
    EXPECT_FALSE(rm().LoadSprites("ui/main", {"a"}).has_value());

    // A failed Initialize returns false, skips the callback and does not count as the one that
    // took effect.
    EXPECT_FALSE(rm().Initialize("no.manifest", [this] { ++inits_; }));
    EXPECT_EQ(inits_, 0);
    EXPECT_TRUE(expectedError("no.manifest"));
    EXPECT_EQ(rm().LastFailure(), LoadFailure::ManifestUnreadable);
    init();  // still possible after the failed one

    checkErrorLines();
    EXPECT_EQ(rm().LoadSprite("", "a"), nullptr);
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"加载资源失败！abName为空"}));
    EXPECT_EQ(rm().LastFailure(), LoadFailure::EmptyName);

    // A missing file is not remembered: once it is there, it opens.
    fs::rename(data_ + "ui/icons.unity3d", data_ + "icons.keep");
    checkErrorLines();
    EXPECT_EQ(rm().LoadSprite("ui/icons", "coin"), nullptr);
    // The whole list is compared, so the order is fixed too: first the dependency text, then the
    // text of the failed load.
    EXPECT_EQ(errorLines(), (std::vector<std::string>{"加载了错误的依赖abName:ui/icons.unity3d",
                                                      "加载资源失败！abName:ui/icons.unity3d"}));
    fs::rename(data_ + "icons.keep", data_ + "ui/icons.unity3d");
    EXPECT_NE(rm().LoadSprite("ui/icons", "coin"), nullptr);

    // A truncated file is remembered as no bundle until its key is closed.
    const std::string whole = readFile(data_ + "ui/common.unity3d");
    // Half a file exists but cannot be read as a bundle. Unlike a missing file this result is
    // kept, so restoring the content is not enough for the next load to succeed.
    writeFile(data_ + "ui/common.unity3d", whole.substr(0, whole.size() / 2));
    checkErrorLines();
    EXPECT_EQ(rm().PreloadBoundle("ui/common"), nullptr);
    EXPECT_TRUE(expectedError("truncated"));
    EXPECT_EQ(rm().LoadTexture("ui/common", "bg"), nullptr);
    EXPECT_TRUE(expectedError("加载资源失败！abName:ui/common.unity3d"));
    EXPECT_EQ(rm().LastFailure(), LoadFailure::NotABundle);
    writeFile(data_ + "ui/common.unity3d", whole);
    EXPECT_EQ(rm().LoadTexture("ui/common", "bg"), nullptr) << "not read again";
    // Unloading the key also clears the remembered failure, although no bundle was open under it.
    rm().UnloadAssetBundle("ui/common.unity3d", true);
    EXPECT_NE(rm().LoadTexture("ui/common", "bg"), nullptr);
}

TEST_F(ResourceManagerTest, ADependencyCycleGivesNoneInsteadOfEndlessRecursion) {
    // Writes a bundle with a single text asset "note" holding "x", directly into the data folder
    // without the pack tool.
    auto bundle = [&](const std::string& key) {
        engine::BundleWriter w(key);
        std::string e;
        w.Add({"note", "TextAsset"}, {'x'}, e);
        const auto bytes = w.Finish();
        writeFile(data_ + key, std::string(bytes.begin(), bytes.end()));
    };
    for (const char* key : {"a.unity3d", "b.unity3d", "c.unity3d", "d.unity3d"}) bundle(key);
    // a and b need each other, while c needs d and d needs nothing. The second pair shows that a
    // cycle elsewhere in the manifest does no harm.
    engine::AssetBundleManifest m;
    m.setBundles(
        {{"a.unity3d", {"b.unity3d"}}, {"b.unity3d", {"a.unity3d"}}, {"c.unity3d", {"d.unity3d"}}, {"d.unity3d", {}}});
    engine::BundleWriter w("cycle.manifest");
    std::string e;
    w.Add({engine::AssetBundleManifest::kManifestName, engine::AssetBundleManifest::kAssetType}, m.Encode(), e);
    const auto bytes = w.Finish();
    writeFile(data_ + "cycle.manifest", std::string(bytes.begin(), bytes.end()));
    rm().Initialize("cycle.manifest");

    EXPECT_EQ(rm().LoadTextAsset("a", "note"), nullptr);
    // Opening a first opens b, which asks for a again. The logged path starts at the bundle asked
    // for and ends at the repeated key, so a load of b reports the same cycle starting from b.
    EXPECT_TRUE(expectedError("a.unity3d -> b.unity3d -> a.unity3d"));
    EXPECT_EQ(rm().LastFailure(), LoadFailure::DependencyCycle);
    EXPECT_TRUE(expectedError("加载资源失败！abName:a.unity3d"));
    EXPECT_EQ(rm().LoadTextAsset("b", "note"), nullptr);
    EXPECT_TRUE(expectedError("b.unity3d -> a.unity3d -> b.unity3d"));
    EXPECT_TRUE(expectedError("加载资源失败！abName:b.unity3d"));
    EXPECT_TRUE(expectedError("加载了错误的依赖abName:a.unity3d"));
    EXPECT_TRUE(expectedError("加载了错误的依赖abName:b.unity3d"));
    EXPECT_EQ(rm().LoadTextAsset("c", "note")->text(), "x") << "bundles outside the cycle load";
    // A successful load resets the reason left by the failed ones before it.
    EXPECT_EQ(rm().LastFailure(), LoadFailure::None);
}

TEST_F(ResourceManagerTest, AtlasLoadAnswersLateBoundSprites) {
    init();
    engine::GameObject::Create("Atlases")->AddComponent<AtlasLoad>();
    frames(1);
    auto coin = rm().LoadSprite("ui/icons", "coin");
    ASSERT_TRUE(coin && coin->texture);
    EXPECT_EQ(coin->texture->name(), "Icons");
    EXPECT_NE(AssetBundle::FindLoaded("_main_spriteatlas_icons.unity3d"), nullptr);
    // Reads the atlas pixel at the corner of the sprite's rectangle, at index y * width + x.
    // Finding the coin's yellow there shows that the rectangle points at the right part of the
    // atlas.
    EXPECT_EQ(coin->texture->raw()[size_t(coin->textureRect.y) * coin->texture->width() + size_t(coin->textureRect.x)],
              (engine::Color32{255, 255, 0, 255}));
}

TEST_F(ResourceManagerTest, UtilFindsAndReplacesComponentsBelowAnObject) {
    auto* root = engine::GameObject::Create("Root");
    auto* leaf = engine::GameObject::Create("Leaf");
    auto* mid = engine::GameObject::Create("Mid");
    mid->transform()->SetParent(root->transform(), false);
    leaf->transform()->SetParent(mid->transform(), false);
    auto* text = leaf->AddComponent<engine::Text>();
    EXPECT_EQ(Util::Get<engine::Text>(root, "Mid/Leaf"), text);
    EXPECT_EQ(Util::Get<engine::Text>(root->transform(), "Mid/Leaf"), text);
    // The cast picks the overload for a plain component instead of the one for a transform.
    EXPECT_EQ(Util::Get<engine::Text>(static_cast<engine::Component*>(root->transform()), "Mid/Leaf"), text);
    // Three ways to get null: the child has no such component, the path names no child, and the
    // starting object is null.
    EXPECT_EQ(Util::Get<engine::Text>(root, "Mid"), nullptr);
    EXPECT_EQ(Util::Get<engine::Text>(root, "Mid/Nope"), nullptr);
    EXPECT_EQ(Util::Get<engine::Text>(static_cast<engine::GameObject*>(nullptr), "Mid"), nullptr);

    // Add replaces a component of the same type. The check for a single one waits a frame, by
    // which time the old component is gone.
    auto* fresh = Util::Add<engine::Text>(leaf->transform());
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, text);
    frames(1);
    EXPECT_EQ(leaf->GetComponents<engine::Text>(), (std::vector<engine::Text*>{fresh})) << "the old one is gone";
    EXPECT_EQ(Util::Add<engine::Text>(static_cast<engine::GameObject*>(nullptr)), nullptr);
}

}  // namespace
