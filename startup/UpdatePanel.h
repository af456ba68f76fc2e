// The start-up screen: progress bar and percentage, speed and total, the
// local version texts, a title line and modal tips whose buttons drive the
// start-up sequence on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "startup/UpdateTipType.h"

namespace GameWork {

class UpdatePanel : public engine::Behaviour {
public:
    UpdatePanel();
    static UpdatePanel* Instance();

    engine::Handle<engine::Slider> mSlider;
    engine::Handle<engine::Text> textValue;
    engine::Handle<engine::Text> textSpeed;
    engine::Handle<engine::Text> textTips;
    engine::Handle<engine::GameObject> tipsPanel;
    engine::Handle<engine::Text> textTipPanel;
    engine::Handle<engine::GameObject> btnOK;
    engine::Handle<engine::GameObject> twoBtnRoot;
    engine::Handle<engine::Text> versionText;
    engine::Handle<engine::Text> versionResText;
    engine::Handle<engine::Text> versionNextText;
    engine::Handle<engine::Text> textTitle;
    // Set by ShowView; while it is false, Update opens the view once tempTime passes two seconds.
    bool bShowView = false;
    engine::Handle<engine::GameObject> goEffect;

    void GetVersion();
    void SetProcess(int process);
    void SetTipText(const std::string& text);
    void SetVersionTitle(const std::string& version);
    void SetSpeedText(const std::string& text);
    void ShowView();
    void ShowTipPanel(UpdateTipType type);
    void BtnOK_OnClick();
    void BtnCannel_OnClick();
    void SetTitle(const std::vector<std::string>& files);
    void CloseWithDelTime(float delTime);

    // The last tip raised, kept after its box is closed, so it does not tell whether a tip is
    // showing.
    UpdateTipType currentTip() const { return curType; }
    static void bindMembers(engine::ClassBinder<UpdatePanel>& b);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Targets of the delayed calls that the OK button makes by name.
    void InvokeCheckNet();
    void InvokeExtract();
    void Close();

    // Indexed by the value of UpdateTipType, so the order must match the enum. Holds values 0 to
    // 4; ShowTipPanel supplies the later texts.
    std::vector<std::string> tipTexts;
    UpdateTipType curType = UpdateTipType::None;
    float tempTime = 0;
    // Seconds since the last speed sample; it also runs while nothing is loading.
    float updateTime = 0;
    // Loader size at that sample, subtracted from the next one to get the speed.
    float lastDownLoadSize = 0;
};

}  // namespace GameWork
