/*
 * Checks how a bundle manifest resolves dependencies, handles cycles and decodes its binary form.
 * Each test fills a manifest from a list of bundles with their direct dependencies, then queries
 * it or encodes it to bytes. Encoded bytes are either decoded back and compared by query, or
 * damaged at known offsets to see that decoding returns null with a reason.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundleManifest.h"

using namespace engine;
using Keys = std::vector<std::string>;

namespace {

// The manifest is one shared static: a further call refills the object that earlier references
// point to, so finish with one graph before building the next.
AssetBundleManifest& graph(std::vector<std::pair<std::string, Keys>> bundles) {
    static AssetBundleManifest m;
    m.setBundles(std::move(bundles));
    return m;
}

TEST(AssetBundleManifestTest, AllDependenciesComeDeepestFirstInAStableOrder) {
    // main -> {widgets, common}; widgets -> {fonts, common}; common -> fonts
    const auto& m = graph({{"ui/main.unity3d", {"ui/widgets.unity3d", "ui/common.unity3d"}},
                           {"ui/widgets.unity3d", {"ui/fonts.unity3d", "ui/common.unity3d", "not/listed.unity3d"}},
                           {"ui/common.unity3d", {"ui/fonts.unity3d"}},
                           {"ui/fonts.unity3d", {}}});
    EXPECT_EQ(m.GetAllAssetBundles(),
              (Keys{"ui/common.unity3d", "ui/fonts.unity3d", "ui/main.unity3d", "ui/widgets.unity3d"}));
    EXPECT_EQ(m.GetDirectDependencies("ui/main.unity3d"), (Keys{"ui/common.unity3d", "ui/widgets.unity3d"}));
    // Direct dependencies are visited in sorted order and a bundle is listed after its own: common
    // brings in fonts first, then widgets finds both already listed. The bundle asked for is left
    // out.
    EXPECT_EQ(m.GetAllDependencies("ui/main.unity3d"),
              (Keys{"ui/fonts.unity3d", "ui/common.unity3d", "ui/widgets.unity3d"}));
    EXPECT_EQ(m.GetDirectDependencies("ui/widgets.unity3d"), (Keys{"ui/common.unity3d", "ui/fonts.unity3d"}))
        << "keys the manifest does not list are dropped";
    EXPECT_TRUE(m.GetAllDependencies("ui/fonts.unity3d").empty());
    EXPECT_TRUE(m.GetAllDependencies("UI/Main").empty()) << "keys are exact";
    EXPECT_TRUE(m.FindCycle("ui/main.unity3d").empty());

    std::string error;
    auto copy = AssetBundleManifest::Decode(m.Encode(), error);
    ASSERT_NE(copy, nullptr) << error;
    EXPECT_EQ(copy->GetAllDependencies("ui/main.unity3d"), m.GetAllDependencies("ui/main.unity3d"));
}

TEST(AssetBundleManifestTest, ACycleEndsTheWalkAndIsNamed) {
    const auto& m = graph({{"a", {"b"}}, {"b", {"c"}}, {"c", {"a", "d"}}, {"d", {}}, {"self", {"self"}}});
    // The walk goes a, b, c and skips a, which is already being visited; d has nothing below it
    // and comes out first, then c and b on the way back.
    EXPECT_EQ(m.GetAllDependencies("a"), (Keys{"d", "c", "b"}));
    // The path starts and ends with the key asked for, so the same loop reads differently from a
    // and from c.
    EXPECT_EQ(m.FindCycle("a"), (Keys{"a", "b", "c", "a"}));
    EXPECT_EQ(m.FindCycle("c"), (Keys{"c", "a", "b", "c"}));
    EXPECT_TRUE(m.FindCycle("d").empty());
    EXPECT_EQ(m.FindCycle("self"), (Keys{"self", "self"}));
    EXPECT_TRUE(m.GetAllDependencies("self").empty());
}

TEST(AssetBundleManifestTest, HostilePayloadsGiveNone) {
    const auto good = graph({{"a", {"b"}}, {"b", {}}}).Encode();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Works on a copy, so each case has one fault.
    auto spoiled = [&](size_t at, uint8_t v) {
        auto b = good;
        b[at] = v;
        return b;
    };
    // Layout: u32 2 | "a" | "b" | u32 1, u32 1 | u32 0
    const Case cases[] = {
        {"empty", {}},
        {"huge count", {0xff, 0xff, 0xff, 0x7f}},
        {"unsorted keys", spoiled(6, 'c')},
        {"dependency past the list", spoiled(14, 9)},
        {"dependency count past the end", spoiled(10, 200)},
        {"cut", std::vector<uint8_t>(good.begin(), good.end() - 1)},
    };
    for (auto& c : cases) {
        std::string error;
        EXPECT_EQ(AssetBundleManifest::Decode(c.bytes, error), nullptr) << c.what;
        EXPECT_NE(error.find("manifest"), std::string::npos) << c.what;
    }
}

}  // namespace
