/*
 * Writes asset bundles in memory with BundleWriter, opens them with AssetBundle::LoadFromMemory
 * and checks what comes out. One sample bundle with linked assets is loaded under each codec to
 * test lookup by name and type, sharing and caching. The lifetime tests then follow loaded assets
 * and bundle names through unloading and release. The last group patches bytes at fixed offsets or
 * stores bad payloads, and separates faults that stop the bundle from opening from those that fail
 * a single asset. A bundle name can be open only once, so tests that reuse a name must first
 * unload or release the earlier bundle.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetBundleManifest.h"
#include "engine/assets/AssetPayload.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ImageCodec.h"
#include "engine/assets/MaterialDescription.h"
#include "engine/assets/ObjectTemplate.h"
#include "engine/assets/ShaderDescription.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/assets/TextAsset.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using bundle::Codec;

namespace {

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

// Odd x + y gives opaque red, even gives half-transparent blue. With an even height, pixel (1, 0)
// is red but (1, 7) is blue, so reading back the first row also catches a vertical flip.
std::vector<Color32> checker(int w, int h) {
    std::vector<Color32> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) px[y * w + x] = ((x + y) % 2) ? Color32{255, 0, 0, 255} : Color32{0, 0, 255, 128};
    return px;
}

// A fatal gtest assertion needs a void function and leaves only this helper; the calling test goes
// on.
void add(BundleWriter& w, const AssetKey& key, std::vector<uint8_t> raw) {
    std::string error;
    ASSERT_TRUE(w.Add(key, std::move(raw), error)) << error;
}

// A bundle with one asset of every built-in type; "hero" is a texture and a sprite.
std::vector<uint8_t> sampleBundle(Codec codec, const std::string& name = "ui/main.unity3d") {
    BundleWriter w(name, codec);
    const auto px = checker(16, 8);
    // The pixels are passed as plain bytes, 4 for each Color32: 16·8·4 = 512.
    bundle::TextureRecord tex{.rawPixels = true,
                              .flags = bundle::TextureRecord::Readable,
                              .width = 16,
                              .height = 8,
                              .data = {reinterpret_cast<const uint8_t*>(px.data()), px.size() * 4}};
    add(w, {"hero", "Texture2D"}, bundle::encodeTexture(tex));
    const auto png = ImageCodec::EncodePng(16, 8, px);
    // Width and height are left out because the PNG data carries its own size. Without the
    // Readable flag the loaded texture must report that it is not readable.
    add(w, {"hero_png", "Texture2D"}, bundle::encodeTexture({.flags = 0, .data = png}));
    // The sprite names its texture instead of holding it, so loading the sprite has to look up
    // "hero" among the textures. The trimmed area plus padding fills the rect: 1 + 6 + 1 = 8 on
    // both axes.
    bundle::SpriteRecord sprite{.texture = "hero",
                                .rect = {0, 0, 8, 8},
                                .textureRect = {1, 1, 6, 6},
                                .padding = {1, 1, 1, 1},
                                .border = {2, 2, 2, 2},
                                .pivot = {4, 0},
                                .pixelsPerUnit = 32};
    add(w, {"hero", "Sprite"}, bundle::encodeSprite(sprite));
    sprite.rect = {8, 0, 8, 8};
    add(w, {"hero_b", "Sprite"}, bundle::encodeSprite(sprite));
    // The atlas lists sprites by name, so both sprites must be in this same bundle.
    add(w, {"Heroes", "SpriteAtlas"}, bundle::encodeAtlas({"Heroes", {"hero", "hero_b"}}));
    // The long run of one letter gives the compressing codecs something to shrink.
    add(w, {"readme", "TextAsset"}, bytesOf("冰雪之城\n" + std::string(300, 'x')));
    add(w, {"Panel", "GameObject"}, bytesOf(R"({"name": "Panel", "children": [{"name": "Icon"}]})"));
    // The material refers to the texture by its asset name but to the shader by the name inside
    // the shader's JSON, "Custom/Glow"; the shader's asset name is "glow", the same as the
    // material's.
    add(w, {"glow", "Material"},
        bytesOf(R"({"shader": "Custom/Glow", "renderQueue": 3100, "keywords": ["WIPE"], "floats": {"_Speed": 2},
                    "colors": {"_Color": [1, 0.5, 0, 1]}, "textures": {"_MainTex": {"name": "hero"}}})"));
    add(w, {"glow", "Shader"}, bytesOf(R"({"name": "Custom/Glow", "properties": {"_Speed": 1}})"));
    return w.Finish();
}

// EngineTest is already a gtest fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class AssetBundleTest : public testsupport::EngineTest, public ::testing::WithParamInterface<Codec> {};

TEST_P(AssetBundleTest, LoadsEveryTypeByNameAndType) {
    auto b = AssetBundle::LoadFromMemory(sampleBundle(GetParam()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->name(), "ui/main.unity3d");
    // Nine assets give seven names, since "hero" and "glow" each stand for two types. The order is
    // by byte value, which puts capitals first.
    EXPECT_EQ(b->GetAllAssetNames(),
              (std::vector<std::string>{"Heroes", "Panel", "glow", "hero", "hero_b", "hero_png", "readme"}));

    // A sprite and its texture share a name; the type picks which.
    auto tex = b->LoadAsset<Texture>("hero");
    auto sprite = b->LoadAsset<Sprite>("hero");
    // Both pointers are dereferenced below, so a failed load has to end the test here.
    ASSERT_TRUE(tex && sprite);
    EXPECT_EQ(tex->width(), 16);
    EXPECT_TRUE(tex->isReadable());
    EXPECT_EQ(tex->GetPixel(1, 0), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(sprite->texture, tex) << "a sprite shares its bundle's texture";
    EXPECT_EQ(sprite->textureRect, (Rect{1, 1, 6, 6}));
    EXPECT_EQ(sprite->pivot.x, 4);
    EXPECT_EQ(sprite->pixelsPerUnit, 32);
    EXPECT_EQ(b->LoadAsset<Sprite>("hero"), sprite) << "loaded once, then cached";

    auto png = b->LoadAsset<Texture>("hero_png");
    ASSERT_TRUE(png);
    EXPECT_FALSE(png->isReadable());
    EXPECT_EQ(png->raw()[1], (Color32{255, 0, 0, 255}));

    auto atlas = b->LoadAsset<SpriteAtlas>("Heroes");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->tag(), "Heroes");
    // The atlas hands out the very sprite loaded above, not a second copy, so the cache also
    // serves references between assets.
    EXPECT_EQ(atlas->GetSprite("hero"), sprite);
    EXPECT_EQ(atlas->spriteCount(), 2);

    auto text = b->LoadAsset<TextAsset>("readme");
    ASSERT_TRUE(text);
    // The four Chinese characters take 3 bytes each in UTF-8, and the newline makes 13.
    EXPECT_EQ(text->text().substr(0, 13), "冰雪之城\n");

    auto panel = b->LoadAsset<ObjectTemplate>("Panel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->data()["children"][0]["name"], "Icon");

    auto mat = b->LoadAsset<MaterialDescription>("glow");
    auto shader = b->LoadAsset<ShaderDescription>("glow");
    ASSERT_TRUE(mat && shader);
    EXPECT_EQ(mat->shaderName, "Custom/Glow");
    EXPECT_EQ(mat->renderQueue, 3100);
    EXPECT_TRUE(mat->IsKeywordEnabled("WIPE"));
    EXPECT_EQ(mat->floats.at("_Speed"), 2);
    EXPECT_EQ(mat->colors.at("_Color"), (Color{1, 0.5f, 0, 1}));
    EXPECT_EQ(mat->textures.at("_MainTex"), tex);
    EXPECT_EQ(shader->shaderName, "Custom/Glow");

    // Missing names and types give none without a word.
    EXPECT_EQ(b->LoadAsset<Sprite>("nobody"), nullptr);
    // "hero" exists, but not as a text asset: a name match alone is not enough.
    EXPECT_EQ(b->LoadAsset<TextAsset>("hero"), nullptr);
    EXPECT_EQ(b->LoadAllAssets("Sprite").size(), 2u);
    EXPECT_TRUE(log_.lines(LogLevel::Error).empty());
    b->Unload(false);
}

// The codec name becomes part of the test name, so gtest requires it to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codecs, AssetBundleTest, ::testing::Values(Codec::None, Codec::Lz4, Codec::Zstd),
                         [](const auto& info) { return std::string(bundle::codecName(info.param)); });

class AssetBundleLifetimeTest : public testsupport::EngineTest {};

TEST_F(AssetBundleLifetimeTest, UnloadKeepsOrDestroysWhatWasHandedOut) {
    auto b = AssetBundle::LoadFromMemory(sampleBundle(Codec::Lz4));
    ASSERT_NE(b, nullptr);
    auto kept = b->LoadAsset<Sprite>("hero");
    // A handle observes the asset without owning it, so it can tell whether the asset still exists
    // after the bundle has gone.
    Handle<Asset> keptHandle(kept.get());
    b->Unload(false);
    EXPECT_TRUE(keptHandle) << "closing without destroying leaves loaded assets usable";
    EXPECT_EQ(kept->texture->width(), 16);
    EXPECT_TRUE(b->isUnloaded());
    EXPECT_EQ(AssetBundle::FindLoaded("ui/main.unity3d"), nullptr);
    EXPECT_EQ(b->LoadAsset<Sprite>("hero"), nullptr);
    EXPECT_TRUE(expectedError("the bundle was unloaded"));

    // The closed bundle is still held by b here, so it is the unload, not the release of the
    // pointer, that frees the name.
    auto again = AssetBundle::LoadFromMemory(sampleBundle(Codec::Lz4));
    ASSERT_NE(again, nullptr) << "a closed bundle opens again";
    auto sprite = again->LoadAsset<Sprite>("hero");
    EXPECT_NE(sprite, kept) << "a fresh copy, not the one handed out before";
    // The texture handle must be taken now, because it is reached through the sprite, which the
    // unload destroys.
    Handle<Asset> spriteHandle(sprite.get()), texHandle(sprite->texture.get());
    again->Unload(true);
    // The handles turn false although the local pointer to the sprite is still held: Unload(true)
    // does not wait for the last user. The sprite kept from the first bundle is not affected.
    EXPECT_FALSE(spriteHandle);
    EXPECT_FALSE(texHandle) << "thorough unload destroys every asset it loaded";
    EXPECT_TRUE(keptHandle);
}

TEST_F(AssetBundleLifetimeTest, ABundleNameIsOpenOnlyOnce) {
    auto first = AssetBundle::LoadFromMemory(sampleBundle(Codec::None));
    std::string error;
    EXPECT_EQ(AssetBundle::LoadFromMemory(sampleBundle(Codec::None), &error), nullptr);
    EXPECT_NE(error.find("already open"), std::string::npos) << error;
    EXPECT_TRUE(expectedError("another bundle named 'ui/main.unity3d' is already open"));
    // The refused second load must leave the first bundle registered.
    EXPECT_EQ(AssetBundle::FindLoaded("ui/main.unity3d"), first);
    // This is the last owner; being findable by name does not keep a bundle open.
    first.reset();
    EXPECT_EQ(AssetBundle::FindLoaded("ui/main.unity3d"), nullptr) << "a released bundle closes itself";
    EXPECT_NE(AssetBundle::LoadFromMemory(sampleBundle(Codec::None)), nullptr);
}

// ---------------------------------------------------------------- hostile bytes

void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void putU64(std::vector<uint8_t>& b, size_t at, uint64_t v) {
    for (int i = 0; i < 8; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Reads from the highest byte down, the reverse of putU64: bytes 34 12 followed by six zeros give
// 0x1234.
uint64_t getU64(const std::vector<uint8_t>& b, size_t at) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// The lengths of "b", "a" and "TextAsset" enter into kSizesOfA; changing a name here moves the
// size fields and that constant must follow.
std::vector<uint8_t> oneAsset(Codec codec, std::vector<uint8_t> raw) {
    BundleWriter w("b", codec);
    std::string error;
    w.Add({"a", "TextAsset"}, std::move(raw), error);
    auto bytes = w.Finish();
    return bytes;
}

// Where the three sizes (offset, stored, raw) of asset "a" (TextAsset) start
// in bundle "b": header, the bundle name, the two names, the codec byte.
constexpr size_t kSizesOfA = bundle::kHeaderSize + (2 + 1) + (2 + 1) + (2 + 9) + 1;

TEST_F(AssetBundleLifetimeTest, BytesThatAreNoBundleGiveNoneWithTheReason) {
    const std::vector<uint8_t> text(4000, 'z');
    const auto good = oneAsset(Codec::Lz4, text);
    // The unspoiled bytes must open, or the cases below would prove nothing. The result is dropped
    // at once, which closes "b" again so that its name cannot cause the later failures.
    ASSERT_NE(AssetBundle::LoadFromMemory(good), nullptr);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> spoil;
        const char* reason;
    };
    // The version is patched at offset 8 and the entry count at 16. In the asset's entry the
    // offset comes first, the stored size 8 bytes on and the raw size at 16. LZ4 expands at most
    // about 255 to 1, so a raw size 300 times the stored one is impossible even though it stays
    // below the absolute limit that 1ull << 40 breaks.
    const Case cases[] = {
        {"empty", [](auto& b) { b.clear(); }, "truncated"},
        {"garbage", [](auto& b) { b.assign(64, 0x5a); }, "not a bundle"},
        {"header cut", [](auto& b) { b.resize(20); }, "truncated"},
        {"wrong version", [](auto& b) { putU32(b, 8, 7); }, "unsupported format version 7"},
        {"payload cut", [](auto& b) { b.pop_back(); }, "truncated"},
        {"stray bytes", [](auto& b) { b.push_back(0); }, "stray bytes"},
        {"table past the end", [](auto& b) { putU32(b, 20, 0x7fffffff); }, "runs past the end"},
        {"huge entry count", [](auto& b) { putU32(b, 16, 0xffffffff); }, "limit"},
        {"more entries than the table holds", [](auto& b) { putU32(b, 16, 1000); }, "cannot hold"},
        {"offset past the payload", [](auto& b) { putU64(b, kSizesOfA, 1u << 30); }, "past the end of the payload"},
        {"stored size past the payload", [](auto& b) { putU64(b, kSizesOfA + 8, 1u << 30); }, "past the end"},
        {"raw size beyond any limit", [](auto& b) { putU64(b, kSizesOfA + 16, 1ull << 40); }, "limit"},
        {"raw size beyond what LZ4 can expand to",
         [](auto& b) { putU64(b, kSizesOfA + 16, getU64(b, kSizesOfA + 8) * 300); }, "compressed size can hold"},
        {"unknown codec", [](auto& b) { b[kSizesOfA - 1] = 9; }, "unknown compression"},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case, so faults do not add up.
        auto bytes = good;
        c.spoil(bytes);
        std::string error;
        checkErrorLines();
        EXPECT_EQ(AssetBundle::LoadFromMemory(bytes, &error), nullptr) << c.what;
        // The reason is checked as well, since a case could otherwise pass by tripping over an
        // earlier check than the one it is meant for.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(expectedError("cannot open bundle")) << c.what;
    }
}

TEST_F(AssetBundleLifetimeTest, ACompressedSizeThatLiesFailsThatAssetOnly) {
    const std::vector<uint8_t> text(4000, 'z');
    for (Codec codec : {Codec::Lz4, Codec::Zstd}) {
        for (int field : {1, 2}) {  // stored size one short, raw size one more
            auto bytes = oneAsset(codec, text);
            // The three sizes are 8 bytes each, so field 1 is the stored size and field 2 the raw
            // size.
            const size_t at = kSizesOfA + 8 * field;
            // The -1 turns into the largest unsigned value, and the addition wraps round to one
            // less. For the raw size, 4001 is claimed while the data unpacks to 4000 bytes.
            putU64(bytes, at, getU64(bytes, at) + (field == 1 ? -1 : 1));
            if (field == 1) {
                // Keep the container consistent: the payload is one byte shorter.
                bytes.pop_back();
                // The header holds the payload size as 8 bytes at 24. Left unchanged, it would
                // make the whole bundle fail as truncated before the asset was looked at.
                putU64(bytes, 24, getU64(bytes, 24) - 1);
            }
            checkErrorLines();
            auto b = AssetBundle::LoadFromMemory(bytes);
            // These lies show only on decompression, so opening must succeed and the error comes
            // with the load of the asset.
            ASSERT_NE(b, nullptr) << bundle::codecName(codec) << field;
            EXPECT_EQ(b->LoadAsset<TextAsset>("a"), nullptr);
            EXPECT_TRUE(expectedError("corrupt or its sizes lie")) << bundle::codecName(codec) << field;
        }
    }
}

TEST_F(AssetBundleLifetimeTest, BadPayloadsGiveNoneWithTheReason) {
    // Without compression the bytes below reach each type's decoder exactly as written.
    BundleWriter w("bad", Codec::None);
    auto add = [&](const char* name, const char* type, std::vector<uint8_t> raw) {
        std::string e;
        ASSERT_TRUE(w.Add({name, type}, std::move(raw), e));
    };
    // The record claims 4 by 4 raw pixels, which need 64 bytes, and brings 2.
    add("cut", "Texture2D", {1, 1, 4, 0, 0, 0, 4, 0, 0, 0, 1, 2});
    // Only the first 4 of the 8 bytes of the PNG signature.
    add("png", "Texture2D", {0, 0, 0x89, 'P', 'N', 'G'});
    add("lost", "Sprite", bundle::encodeSprite({.texture = "nowhere", .rect = {0, 0, 1, 1}}));
    // NaN fails ordered comparisons, so a check such as width < 0 would let it through.
    add("nan", "Sprite", bundle::encodeSprite({.rect = {0, 0, NAN, 1}}));
    // After the one-letter name comes a count of 0x7fffffff with no entries behind it; it must be
    // checked against the bytes left before anything is reserved for it.
    add("atlas", "SpriteAtlas", {1, 0, 'x', 0xff, 0xff, 0xff, 0x7f});
    // The fault sits in a child, so the check has to go down the tree and not stop at the valid
    // root.
    add("tpl", "GameObject", bytesOf(R"({"name": "t", "children": [7]})"));
    add("mat", "Material", bytesOf(R"({"shader": 5})"));
    // The right first four letters alone do not make a WAV file.
    add("clip", "AudioClip", bytesOf("RIFF"));
    add("man", "AssetBundleManifest", {0xff, 0xff, 0xff, 0xff});
    auto b = AssetBundle::LoadFromMemory(w.Finish());
    ASSERT_NE(b, nullptr);
    const std::pair<const char*, const char*> expected[] = {
        {"cut (Texture2D)", "pixel bytes"},
        {"png (Texture2D)", ""},
        {"lost (Sprite)", "'nowhere' is not in the bundle"},
        {"nan (Sprite)", "bad rectangle"},
        {"atlas (SpriteAtlas)", "truncated"},
        {"tpl (GameObject)", "not an object"},
        {"mat (Material)", "names no shader"},
        {"clip (AudioClip)", "not a WAV or Ogg Vorbis sound"},
        {"man (AssetBundleManifest)", "truncated"},
    };
    // A failed asset is left out of the result and does not stop the others from being tried,
    // which is why each one must have its own error below.
    EXPECT_TRUE(b->LoadAllAssets().empty());
    for (auto& [what, why] : expected) {
        bool found = false;
        // Asset and reason must appear in the same log line; found separately, they could belong
        // to different failures.
        for (auto& line : log_.lines(LogLevel::Error))
            found |= line.find(std::string("cannot load ") + what) != std::string::npos &&
                     line.find(why) != std::string::npos;
        EXPECT_TRUE(found) << what;
        expectError(std::string("cannot load ") + what);
    }
}

}  // namespace
