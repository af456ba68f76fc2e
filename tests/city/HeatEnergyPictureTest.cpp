/*
 * Exercises the heat map, which keeps one marker per cell and a list of heat sources and
 * buildings. Blocks of markers are added first, then sources are fed in and marked valid, and
 * Refresh recomputes the marker levels from the distance to each valid source. Level 1 is the
 * hottest and 4 the resting level. Open and Hide switch the marker root and the building tints,
 * which follow each building's own heat level and not the markers.
 */
#include "city/HeatEnergyPicture.h"

#include "city/GameFuncs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/EngineFixture.h"

using namespace engine;
using GameWork::HeatEnergyPicture;

namespace {

// Marker colours, with level n at index n - 1.
const Color kNode[4] = {{1, 0, 0, 1}, {1, 0.5f, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}};
// Building tints, indexed the same way by heat level. Level 0 has no entry and means untinted.
const Color kTint[4] = {{1, 0.6f, 0.6f, 1}, {1, 0.8f, 0.6f, 1}, {1, 1, 0.8f, 1}, {0.7f, 0.8f, 1, 1}};

class HeatMapTest : public testsupport::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // No bundles in these tests: the marker sprite cannot load.
        allowError("_main_cityres_weilantexture");
        auto* go = GameObject::Create("HeatMap");
        root = GameObject::Create("HeatRoot");
        heat = go->AddComponent<HeatEnergyPicture>();
        heat->go_HeatPicRoot = root;
        heat->NodeColors.assign(std::begin(kNode), std::end(kNode));
        heat->buildingColors.assign(std::begin(kTint), std::end(kTint));
        // Thresholds for large sources, then for small ones, then the integer list. The distances
        // expected below are measured against these numbers.
        heat->Init("3.5;5.5;7.5", "1.5;2.5;3.5", "10;20;30");
        frames(1);
    }
    // The cell must already have a marker, since the result of nodeAt is used unchecked.
    int levelAt(int x, int y) { return heat->nodeAt(GameFuncs::GetID(x, y))->level; }
    SpriteRenderer* building(const char* name) { return GameObject::Create(name)->AddComponent<SpriteRenderer>(); }

    GameObject* root = nullptr;
    HeatEnergyPicture* heat = nullptr;
};

TEST_F(HeatMapTest, InitParsesFirstFieldsAndAppends) {
    // SetUp has already called Init, so these values are appended. From "1,9,9" the first field is
    // kept, and "x" is dropped with an error.
    heat->Init("1,9,9;2", "4", "7;x");
    EXPECT_EQ(heat->bigCfgs, (std::vector<float>{3.5f, 5.5f, 7.5f, 1, 2}));
    EXPECT_EQ(heat->littleCfgs, (std::vector<float>{1.5f, 2.5f, 3.5f, 4}));
    EXPECT_EQ(heat->engerCfgs, (std::vector<int>{10, 20, 30, 7}));
    EXPECT_TRUE(expectedError("engerCfg item \"x\" is not an integer"));
}

TEST_F(HeatMapTest, BlockMarkersStartAtLevelFourAndRootIsHidden) {
    EXPECT_FALSE(root->activeSelf());
    heat->AddBigNode(8, 16);
    ASSERT_EQ(heat->nodeCount(), 64u);
    for (int x = 8; x < 16; ++x)
        for (int y = 16; y < 24; ++y) {
            const auto* n = heat->nodeAt(GameFuncs::GetID(x, y));
            ASSERT_NE(n, nullptr);
            EXPECT_EQ(n->level, 4);
            EXPECT_EQ(n->render->color, kNode[3]);
            EXPECT_EQ(n->render->transform()->parent(), root->transform());
        }
    auto* first = root->transform()->Find("HeatNode_8_16");
    ASSERT_NE(first, nullptr);
    const auto p = first->localPosition();
    EXPECT_EQ(p, GameFuncs::GetU3DPos(8.5f, 16.5f));
}

TEST_F(HeatMapTest, OverlappingBlockKeepsOneMarkerPerCell) {
    heat->AddBigNode(0, 0);
    // The blocks span x 0..7 and 4..11 and share 4 columns of 8 rows, so the second adds 32 new
    // markers.
    heat->AddBigNode(4, 0);
    EXPECT_EQ(heat->nodeCount(), 64u + 32u);
    EXPECT_TRUE(log_.contains("32 cells already had a marker"));
}

TEST_F(HeatMapTest, SmallSourceReachAndLevels) {
    heat->AddBigNode(0, 8);
    heat->AddBigNode(8, 8);
    heat->SetHeatData(7, 71, 10, 10, 2, 1, nullptr);
    heat->Refresh();
    EXPECT_EQ(levelAt(10, 10), 4) << "a source never validated warms nothing";

    heat->SetGuoluIsValid(7, true);
    heat->Refresh();
    // Reach round(3.5 + 1) = 4 (half to even); the square runs 6..13.
    const std::pair<int, int> row[] = {{10, 1}, {11, 1}, {12, 2}, {13, 3}, {6, 4}, {14, 4}, {9, 1}, {8, 2}, {7, 3}};
    // Distance decides the level: x 12 is 2 away, under 2.5, so level 2; x 13 is 3 away, under
    // 3.5, so level 3; x 6 is 4 away and stays at 4.
    for (auto [x, lvl] : row) EXPECT_EQ(levelAt(x, 10), lvl) << "x " << x;
    EXPECT_EQ(heat->nodeAt(GameFuncs::GetID(12, 10))->render->color, kNode[1]);
    // (14, 10) was not visited at all: it has the reset colour.
    EXPECT_EQ(heat->nodeAt(GameFuncs::GetID(14, 10))->render->color, kNode[3]);
}

TEST_F(HeatMapTest, LargeSourceCentreIsTheSharedCorner) {
    heat->AddBigNode(0, 0);
    heat->SetHeatData(1, 1, 3, 3, 1, 1, nullptr);
    heat->SetGuoluIsValid(1, true);
    heat->Refresh();
    // Centre (4, 4): its own four cells are at distance 0..1.41, all level 1.
    EXPECT_EQ(levelAt(4, 4), 1);
    EXPECT_EQ(levelAt(3, 3), 1);
    // Measured from the source's own cell (3, 3), this one would be 3.16 away and level 1. Level 2
    // shows that the distance is taken from (4, 4).
    EXPECT_EQ(levelAt(0, 4), 2);  // d 4 < 5.5
    EXPECT_EQ(levelAt(0, 0), 3);  // d 5.66 < 7.5
}

TEST_F(HeatMapTest, LowestLevelWinsWhateverTheOrder) {
    heat->AddBigNode(0, 0);
    heat->SetHeatData(1, 71, 1, 1, 0, 0, nullptr);
    heat->SetHeatData(2, 71, 4, 1, 0, 0, nullptr);
    heat->SetGuoluIsValid(1, true);
    heat->SetGuoluIsValid(2, true);
    heat->Refresh();
    EXPECT_EQ(levelAt(3, 1), 1);  // 2 from source 1, 1 from source 2
    EXPECT_EQ(levelAt(2, 1), 1);
    // With the list swapped, the weaker source comes last for the other cell, so a plain overwrite
    // would fail in one order or the other.
    std::swap(heat->heatList[0], heat->heatList[1]);
    heat->Refresh();
    EXPECT_EQ(levelAt(3, 1), 1);
    EXPECT_EQ(levelAt(2, 1), 1);
}

TEST_F(HeatMapTest, SourceAtTheRowEdgeDoesNotWarmTheFarSide) {
    // x = -1 packs into the id of (47, y - 1); that marker is 47 cells away.
    heat->AddBigNode(40, 8);
    heat->AddBigNode(0, 8);
    heat->SetHeatData(3, 71, 0, 10, 0, 0, nullptr);
    heat->SetGuoluIsValid(3, true);
    heat->Refresh();
    EXPECT_EQ(levelAt(0, 10), 1);
    // Cell (-1, 10) packs to 10 * 48 - 1 = 479, which is also 9 * 48 + 47. A lookup by id alone
    // would therefore reach this marker.
    EXPECT_EQ(levelAt(47, 9), 4);
}

TEST_F(HeatMapTest, HugeReachFromServerDataStaysBounded) {
    heat->AddBigNode(0, 0);
    heat->littleCfgs = {1e9f, 2e9f, 3e9f};
    heat->SetHeatData(3, 71, 2, 2, 0, 0, nullptr);
    heat->SetGuoluIsValid(3, true);
    heat->Refresh();  // would visit 10^19 cells without the cut
    EXPECT_EQ(levelAt(7, 7), 1);
    // A list that is too short is reported as an error.
    heat->littleCfgs = {1};
    heat->Refresh();
    EXPECT_TRUE(expectedError("littleCfgs needs three thresholds"));
}

TEST_F(HeatMapTest, BuildingRecordsTintsAndClamp) {
    auto* a = building("A");
    auto* b = building("B");
    // Heat level 5 is out of range: it is logged and clamped to 4. This building's type, 5, does
    // not make it a heat source, while type 1 below does.
    heat->SetHeatData(12, 5, 1, 1, 5, 2, a);
    EXPECT_TRUE(expectedError("bID:12,heatLevel:5"));
    heat->SetHeatData(13, 1, 6, 6, 3, 1, b);
    heat->SetHeatData(13, 1, 6, 6, 3, 1, b);
    // Buildings are kept once per id, but the source list takes every feed: one building entry for
    // 13 and two source entries.
    EXPECT_EQ(heat->buildingList.size(), 2u);
    EXPECT_EQ(heat->heatList.size(), 2u) << "a source fed twice is listed twice";
    EXPECT_EQ(heat->buildingList[0]->heatLevel, 4);

    heat->SetGuoluIsValid(12, true);  // not a source: ignored
    EXPECT_FALSE(heat->buildingList[0]->isValid);
    heat->SetGuoluIsValid(99, true);  // unknown: ignored

    heat->Open();
    EXPECT_TRUE(heat->IsOpen());
    EXPECT_TRUE(root->activeSelf());
    EXPECT_EQ(a->color, kTint[3]);
    EXPECT_EQ(b->color, kTint[2]);

    // The level drops while the map is open. Hide then clears the tint, and Open must not bring
    // the old one back.
    heat->SetHeatData(13, 1, 6, 6, 0, 1, b);  // falls to 0
    heat->Hide();
    EXPECT_EQ(b->color, Color::white());
    heat->Open();
    EXPECT_EQ(b->color, Color::white()) << "heat level 0 stays untinted";
    EXPECT_EQ(a->color, kTint[3]) << "Hide then Open restores the others";
}

TEST_F(HeatMapTest, RefreshRetintsOnlyWhenOpen) {
    auto* a = building("A");
    heat->SetHeatData(1, 2, 1, 1, 1, 1, a);
    heat->Refresh();
    EXPECT_EQ(a->color, Color::white());
    heat->Open();
    // Black stands in for a lost tint; without it the check could not tell a fresh tint from the
    // one Open left.
    a->color = Color::black();
    heat->Refresh();
    EXPECT_EQ(a->color, kTint[0]);
}

}  // namespace
