// The update screen of the first scene: progress, speed and version texts,
// the reveal after two seconds, and every tip's buttons clicked through the
// scene's own Button wiring.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "util/AppConst.h"
#include "startup/ResLoaderManager.h"
#include "startup/UpdatePanel.h"
#include "util/Util.h"
#include "tests/support/ShellTest.h"

using namespace GameWork;
using engine::GameObject;

namespace {

class UpdatePanelTest : public testsupport::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Development mode goes straight to the hot-fix load, which finds
        // nothing here: the screen is what is tested.
        AppConst::DebugMode = true;
        AppConst::UpdateMode = false;
        allowError("HotFix_Project.dll");
        allowError("HotFix_Project.pdb");
        allowError("script domain: the assembly image is empty");
    }
    UpdatePanel& load() {
        EXPECT_TRUE(engine().loadScene("Main"));
        frames(1);
        UpdatePanel* panel = UpdatePanel::Instance();
        EXPECT_NE(panel, nullptr);
        return *panel;
    }
    GameObject* child(const std::string& path) {
        engine::Transform* t = GameObject::Find("UpdatePanel")->transform()->Find(path);
        return t ? t->gameObject() : nullptr;
    }
    // Clicks the Button of the scene object at path (under the screen).
    void click(const std::string& path) {
        GameObject* go = child(path);
        ASSERT_NE(go, nullptr) << path;
        auto* button = go->GetComponent<engine::Button>();
        ASSERT_NE(button, nullptr) << path;
        EXPECT_TRUE(button->Click()) << path;
    }
    static std::string text(const engine::Handle<engine::Text>& t) { return t ? t->text : "<none>"; }
    bool tipShown(UpdatePanel& p) { return p.tipsPanel && p.tipsPanel->activeSelf(); }
};

TEST_F(UpdatePanelTest, VersionTextsComeFromTheListHeaderOrTheDefaults) {
    struct Case {
        const char* list;  // nullptr: no files.txt in the data folder
        const char* version;
    };
    for (const Case& c : {Case{nullptr, "Version : v1.0.0"}, Case{"version|3|v1.2.3\na|b|1", "Version : v1.2.3"},
                          Case{"version|3", "Version : v1.0.0"}}) {
        SCOPED_TRACE(c.list ? c.list : "no list");
        startEngine({});
        AppConst::ResetDefaults();
        AppConst::DebugMode = true;
        AppConst::UpdateMode = false;
        if (c.list) testsupport::writeFile(Util::DataPath() + "files.txt", c.list);
        UpdatePanel& panel = load();
        EXPECT_EQ(text(panel.versionText), c.version);
        EXPECT_EQ(text(panel.versionResText), "Res : 20200711");
    }
}

TEST_F(UpdatePanelTest, ProgressIsClampedAndMapsTheUpdateOntoTwentyToEighty) {
    UpdatePanel& panel = load();
    for (auto [process, shown, bar] : {std::tuple{150, "100%", 1.0f}, {-5, "0%", 0.0f}, {42, "42%", 0.42f}}) {
        panel.SetProcess(process);
        EXPECT_EQ(text(panel.textValue), shown);
        EXPECT_FLOAT_EQ(panel.mSlider->value(), bar);
    }
    ResLoaderManager* loader = ResLoaderManager::Instance();
    loader->isLoading = true;
    for (auto [load, shown] : {std::pair{25, "35%"}, {100, "80%"}, {0, "20%"}}) {
        loader->loadProcess = load;
        frames(1);
        EXPECT_EQ(text(panel.textValue), shown) << load;
    }
    loader->isLoading = false;
}

TEST_F(UpdatePanelTest, SpeedTextAveragesOverTheTimeSinceTheLastRefresh) {
    UpdatePanel& panel = load();
    ResLoaderManager* loader = ResLoaderManager::Instance();
    loader->isLoading = true;
    loader->downLoadSize = 0;
    ASSERT_TRUE(runUntil([&] { return !text(panel.textSpeed).empty() && text(panel.textSpeed) != "<none>"; }, 5));
    EXPECT_EQ(text(panel.textSpeed), "0.00 kb/s 0.0M");
    const std::string before = text(panel.textSpeed);
    loader->downLoadSize = 3584;  // 3.5 MB
    int steps = 0;
    while (text(panel.textSpeed) == before && steps < 50) frames(1), ++steps;
    // Just over a second of 0.1 s steps (float sums: 10 or 11 of them).
    EXPECT_GE(steps, 10);
    EXPECT_LE(steps, 11);
    const std::string shown = text(panel.textSpeed);
    EXPECT_NEAR(std::atof(shown.c_str()), 3584 / (steps * 0.1), 1.0) << shown;
    EXPECT_NE(shown.find(" kb/s 3.5M"), std::string::npos) << shown;
    EXPECT_EQ(shown.find('.') + 3, shown.find(" kb/s")) << "two decimals: " << shown;
    // The next window shows its own amount, not the total so far.
    loader->downLoadSize = 3584 + 512;
    steps = 0;
    while (text(panel.textSpeed) == shown && steps < 50) frames(1), ++steps;
    const std::string second = text(panel.textSpeed);
    EXPECT_NEAR(std::atof(second.c_str()), 512 / (steps * 0.1), 1.0) << second;
    EXPECT_NE(second.find(" kb/s 4.0M"), std::string::npos) << second;
    loader->isLoading = false;
}

TEST_F(UpdatePanelTest, ContentIsRevealedAfterTwoSeconds) {
    UpdatePanel& panel = load();
    const char* revealed[] = {"ButtomAnthor", "ButtomAnthor/Title", "Content", "VersionPanel"};
    for (const char* path : revealed) {
        ASSERT_NE(child(path), nullptr) << path;
        EXPECT_FALSE(child(path)->activeSelf()) << path;
    }
    const double created = engine().time().time - 0.1;
    frames(15);
    EXPECT_FALSE(panel.bShowView);
    ASSERT_TRUE(runUntil([&] { return panel.bShowView; }, 5));
    // Revealed in the first frame after more than two seconds.
    EXPECT_GE(engine().time().time - created, 2.0 - 1e-6);
    EXPECT_LE(engine().time().time - created, 2.1 + 1e-6);
    for (const char* path : revealed) EXPECT_TRUE(child(path)->activeSelf()) << path;
}

TEST_F(UpdatePanelTest, NoneChangesNothing) {
    UpdatePanel& panel = load();
    panel.ShowTipPanel(UpdateTipType::DownLoadFailed);
    click("TipsPanel/Box/BtnOK");
    panel.ShowTipPanel(UpdateTipType::None);
    EXPECT_FALSE(tipShown(panel));
    EXPECT_EQ(panel.currentTip(), UpdateTipType::DownLoadFailed);
    EXPECT_EQ(text(panel.textTipPanel), "Resource update failed, please check the network!");
}

TEST_F(UpdatePanelTest, EachTipsButtonsThroughTheScene) {
    UpdatePanel& panel = load();
    frames(3);  // the managers exist
    AppConst::UpdateAppAddress = "market://details?id=x";

    // ForcedUpdate: OK opens the store and the tip stays; Cancel does nothing.
    panel.ShowTipPanel(UpdateTipType::ForcedUpdate);
    EXPECT_EQ(text(panel.textTipPanel), "Your game version is too low and needs to be updated.");
    EXPECT_TRUE(panel.btnOK->activeSelf());
    EXPECT_FALSE(panel.twoBtnRoot->activeSelf());
    click("TipsPanel/Box/BtnOK");
    EXPECT_EQ(engine().openedUrls(), std::vector<std::string>{"market://details?id=x"});
    EXPECT_TRUE(tipShown(panel));
    panel.BtnCannel_OnClick();  // its button is hidden; the handler does nothing either
    EXPECT_TRUE(tipShown(panel));
    EXPECT_FALSE(engine().quitRequested());

    // DownLoadFailed: OK only hides the tip.
    panel.ShowTipPanel(UpdateTipType::DownLoadFailed);
    click("TipsPanel/Box/BtnOK");
    EXPECT_FALSE(tipShown(panel));

    // ConnenctionFailed: OK hides at once, the new check starts a second later
    // (offline, so it raises the same tip again).
    engine().setReachability(engine::NetworkReachability::NotReachable);
    panel.ShowTipPanel(UpdateTipType::ConnenctionFailed);
    EXPECT_EQ(text(panel.textTipPanel), "Network disconnected!");
    click("TipsPanel/Box/BtnOK");
    EXPECT_FALSE(tipShown(panel));
    frames(9);
    EXPECT_FALSE(tipShown(panel));
    frames(2);
    EXPECT_TRUE(tipShown(panel));
    EXPECT_EQ(panel.currentTip(), UpdateTipType::ConnenctionFailed);
    engine().setReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);

    // CheckNet: two buttons; OK starts the resource update and hides the tip.
    panel.ShowTipPanel(UpdateTipType::CheckNet);
    EXPECT_EQ(text(panel.textTipPanel), "Non WiFi environment, download will use traffic");
    EXPECT_FALSE(panel.btnOK->activeSelf());
    EXPECT_TRUE(panel.twoBtnRoot->activeSelf());
    click("TipsPanel/Box/TwoBtnRoot/BtnOK");
    EXPECT_TRUE(log_.contains("启动热更新"));
    EXPECT_FALSE(tipShown(panel));
    EXPECT_FALSE(engine().quitRequested());

    // CheckNet's Cancel hides the tip and quits.
    panel.ShowTipPanel(UpdateTipType::CheckNet);
    click("TipsPanel/Box/TwoBtnRoot/BtnCannel");
    EXPECT_FALSE(tipShown(panel));
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(UpdatePanelTest, WriteTestOkHidesAndQuits) {
    UpdatePanel& panel = load();
    frames(3);
    panel.ShowTipPanel(UpdateTipType::WriteTest);
    EXPECT_TRUE(tipShown(panel));
    click("TipsPanel/Box/BtnOK");
    EXPECT_FALSE(tipShown(panel));
    EXPECT_TRUE(engine().quitRequested());
}

TEST_F(UpdatePanelTest, CloseWithDelTimeHidesTheEffectThenDestroysTheScreen) {
    UpdatePanel& panel = load();
    ASSERT_TRUE(panel.goEffect);
    panel.goEffect->SetActive(true);
    panel.CloseWithDelTime(0.5f);
    EXPECT_FALSE(panel.goEffect->activeSelf());
    frames(4);
    EXPECT_NE(GameObject::Find("UpdatePanel"), nullptr);
    frames(2);
    EXPECT_EQ(GameObject::Find("UpdatePanel"), nullptr);
    EXPECT_EQ(UpdatePanel::Instance(), nullptr);
}

}  // namespace
