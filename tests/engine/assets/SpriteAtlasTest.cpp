/*
 * Checks how sprites that only name an atlas get their texture from it. Two bundles are built in
 * memory: one with sprites that carry just the tag, one with the atlas page and its packed
 * sprites. Loading a tagged sprite raises a request to the listener, which may deliver the atlas
 * at once, deliver it later, or not exist at all. The tests then look at the sprite's texture and
 * rectangle, the number of requests and the logged warnings.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetPayload.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/SpriteAtlasManager.h"
#include "tests/support/EngineFixture.h"

using namespace engine;

namespace {

// "ui/main.unity3d" holds two sprites that name the atlas "Icons"; the atlas
// bundle holds the page and the packed sprites.
class SpriteAtlasTest : public testsupport::EngineTest {
protected:
    static std::vector<uint8_t> uiBundle() {
        BundleWriter w("ui/main.unity3d");
        std::string e;
        for (const char* name : {"coin", "gem"})
            w.Add({name, "Sprite"}, bundle::encodeSprite({.rect = {0, 0, 4, 4}, .pivot = {2, 2}, .atlasTag = "Icons"}),
                  e);
        // This sprite carries the tag, but the atlas list holds only coin and gem, so it is the
        // case that can't be bound even when the atlas is there.
        w.Add({"stray", "Sprite"}, bundle::encodeSprite({.rect = {0, 0, 4, 4}, .atlasTag = "Icons"}), e);
        return w.Finish();
    }
    static std::vector<uint8_t> atlasBundle() {
        BundleWriter w("_main_spriteatlas_icons.unity3d");
        std::string e;
        // The page is 8 by 4 pixels at 4 bytes each, 128 bytes in all.
        std::vector<uint8_t> px(8 * 4 * 4, 255);
        w.Add({"Icons", "Texture2D"}, bundle::encodeTexture({.rawPixels = true, .width = 8, .height = 4, .data = px}),
              e);
        w.Add({"coin", "Sprite"},
              bundle::encodeSprite(
                  {.texture = "Icons", .rect = {0, 0, 4, 4}, .textureRect = {0, 0, 4, 4}, .atlasTag = "Icons"}),
              e);
        // Gem fills the right half of the page. Its left edge at x 4 of 8 gives the outerUV of 0.5
        // that the first test expects.
        w.Add({"gem", "Sprite"},
              bundle::encodeSprite(
                  {.texture = "Icons", .rect = {4, 0, 4, 4}, .textureRect = {4, 0, 4, 4}, .atlasTag = "Icons"}),
              e);
        w.Add({"Icons", "SpriteAtlas"}, bundle::encodeAtlas({"Icons", {"coin", "gem"}}), e);
        return w.Finish();
    }
};

TEST_F(SpriteAtlasTest, ARequestAnsweredAtOnceBindsTheSprite) {
    // Declared outside the listener so that the bundle is still held after the callback returns.
    std::shared_ptr<AssetBundle> atlasBundleOpen;
    std::vector<std::string> requests;
    SpriteAtlasManager::AddAtlasRequestedListener(
        [&](const std::string& tag, const SpriteAtlasManager::Deliver& deliver) {
            requests.push_back(tag);
            atlasBundleOpen = AssetBundle::LoadFromMemory(atlasBundle());
            // Delivery happens inside the callback, while LoadAsset is still running, so the
            // sprite has its texture by the time the caller receives it.
            deliver(atlasBundleOpen->LoadAsset<SpriteAtlas>(tag));
        });
    auto ui = AssetBundle::LoadFromMemory(uiBundle());
    auto gem = ui->LoadAsset<Sprite>("gem");
    ASSERT_TRUE(gem && gem->texture);
    EXPECT_EQ(gem->texture->name(), "Icons");
    EXPECT_EQ(gem->textureRect, (Rect{4, 0, 4, 4}));
    EXPECT_EQ(gem->pivot.x, 2) << "the sprite keeps its own pivot";
    EXPECT_EQ(gem->outerUV().x, 0.5f);
    // The atlas is known now: the next sprite binds without asking again.
    auto coin = ui->LoadAsset<Sprite>("coin");
    EXPECT_EQ(coin->texture, gem->texture);
    EXPECT_EQ(requests, (std::vector<std::string>{"Icons"}));
    // A sprite the atlas does not pack stays unbound, with a warning.
    EXPECT_EQ(ui->LoadAsset<Sprite>("stray")->texture, nullptr);
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "'stray' is not in the atlas 'Icons'"));
}

TEST_F(SpriteAtlasTest, SpritesWaitForAnAtlasDeliveredLater) {
    SpriteAtlasManager::Deliver pending;
    int requests = 0;
    SpriteAtlasManager::AddAtlasRequestedListener([&](const std::string&, const SpriteAtlasManager::Deliver& deliver) {
        ++requests;
        // Stores a copy, because the callback is called long after the listener's reference
        // parameter has gone out of scope.
        pending = deliver;
    });
    auto ui = AssetBundle::LoadFromMemory(uiBundle());
    auto gem = ui->LoadAsset<Sprite>("gem");
    auto coin = ui->LoadAsset<Sprite>("coin");
    EXPECT_EQ(gem->texture, nullptr);
    EXPECT_EQ(requests, 1) << "one open request per tag";
    pending(nullptr);  // nothing came: the next sprite asks again
    ui->Unload(false);
    ui = AssetBundle::LoadFromMemory(uiBundle());
    auto gem2 = ui->LoadAsset<Sprite>("gem");
    EXPECT_EQ(requests, 2);
    auto atlasOpen = AssetBundle::LoadFromMemory(atlasBundle());
    // By now pending holds the callback of the second request, which replaced the one answered
    // with null. The sprite gem2 was loaded before this delivery, so the object the caller already
    // holds has to be updated in place.
    pending(atlasOpen->LoadAsset<SpriteAtlas>("Icons"));
    ASSERT_NE(gem2->texture, nullptr);
    EXPECT_EQ(gem2->textureRect, (Rect{4, 0, 4, 4}));
}

TEST_F(SpriteAtlasTest, WithoutAListenerTheSpriteStaysUnboundAndSaysWhy) {
    auto ui = AssetBundle::LoadFromMemory(uiBundle());
    EXPECT_EQ(ui->LoadAsset<Sprite>("coin")->texture, nullptr);
    EXPECT_TRUE(log_.contains(LogLevel::Warning, "nothing answers atlas requests"));
    // Loading the atlas bundle binds the waiting sprite.
    auto atlasOpen = AssetBundle::LoadFromMemory(atlasBundle());
    // No deliver callback is involved here: loading the atlas asset is enough to make it known.
    atlasOpen->LoadAsset<SpriteAtlas>("Icons");
    EXPECT_NE(ui->LoadAsset<Sprite>("coin")->texture, nullptr);
}

}  // namespace
