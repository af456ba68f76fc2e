/*
 * Runs the start-up screen: it reveals its parts after two seconds, mirrors the loader's progress
 * and speed while a load is going, and shows modal tips. ShowTipPanel() stores the kind of tip in
 * curType, and the button handlers branch on it, so a tap does what the last tip asked for.
 * Retries and the delayed close go through Invoke, which takes the method's name, and lead on to
 * GameManager or to Close(). Stops are also reported to RunOutcome for the exit status.
 */
#include "startup/UpdatePanel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "util/AppConst.h"
#include "startup/GameManager.h"
#include "startup/ResLoaderManager.h"
#include "startup/RunOutcome.h"
#include "startup/UpdateFailure.h"
#include "util/Util.h"

namespace GameWork {

namespace {
engine::Handle<UpdatePanel> instance;

// A widget that is not assigned is skipped, so a layout may leave parts out.
void setText(const engine::Handle<engine::Text>& text, const std::string& value) {
    if (text) text->text = value;
}
void setActive(const engine::Handle<engine::GameObject>& go, bool active) {
    if (go) go->SetActive(active);
}
}  // namespace

// The position in tipTexts is the numeric value of UpdateTipType: 1 is ForcedUpdate, 4 is
// CheckNet. Kinds 5 to 7 lie past the end, and ShowTipPanel() deals with them.
UpdatePanel::UpdatePanel()
    : tipTexts{"", "Your game version is too low and needs to be updated.", "Network disconnected!",
               "Resource update failed, please check the network!", "Non WiFi environment, download will use traffic"} {
}

UpdatePanel* UpdatePanel::Instance() { return instance.get(); }

void UpdatePanel::Awake() {
    bShowView = false;
    instance = this;
    tempTime = 0;
}

void UpdatePanel::Start() {
    SetProcess(0);
    // Comes before the version texts are set, because it may replace AppConst::version, which the
    // next line shows.
    GetVersion();
    setText(versionText, "Version : " + AppConst::version);
    setText(versionResText, "Res : " + std::to_string(AppConst::AppVersion));
}

void UpdatePanel::Update() {
    const float dt = engine::Time::deltaTime();
    tempTime += dt;
    updateTime += dt;
    // bShowView turns true in ShowView(), so this fires once, about two seconds after Awake().
    if (!bShowView && tempTime > 2.0f) ShowView();
    ResLoaderManager* loader = ResLoaderManager::Instance();
    if (!loader || !loader->isLoading) return;
    // Maps the load onto the middle of the bar: a loadProcess of 0 shows 20%, 50 shows 50% and 100
    // shows 80%.
    SetProcess(static_cast<int>(std::lround(loader->loadProcess * 0.6 + 20)));
    if (updateTime > 1.0f) {
        const float size = loader->downLoadSize;
        // The average since the last sample, not since the start: 300 more over 1.5 s reads
        // "200.00 kb/s". The total divides by 1024, so a size of 2048 reads "2.0M".
        const double speed = (size - lastDownLoadSize) / updateTime;
        const double total = size / 1024.0;
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "%.2f kb/s %.1fM", speed, total);
        SetSpeedText(buffer);
        // The time and the size restart together; resetting one alone would skew the next speed.
        updateTime = 0;
        lastDownLoadSize = size;
    }
}

void UpdatePanel::GetVersion() {
    const std::string list = Util::DataPath() + "files.txt";
    std::error_code ec;
    // Without a local list AppConst::version keeps its value. The error_code form reports a file
    // system failure as "not there" instead of throwing.
    if (!std::filesystem::exists(list, ec)) return;
    const std::string text = Util::GetFileText(list);
    // With no line end in the text, find_first_of gives npos and the whole text is the first line.
    const std::string firstLine = text.substr(0, text.find_first_of("\r\n"));
    // Header: "version" | resource version | version text; the text is field 2.
    const auto first = firstLine.find('|');
    if (first == std::string::npos) return;
    const auto second = firstLine.find('|', first + 1);
    if (second == std::string::npos) return;
    // For "version|120|1.4.2|x" the bars are at 7 and 11, rest is "1.4.2|x" and the stored version
    // is "1.4.2". A header that ends after field 2 works too, as substr then takes what is left.
    const std::string rest = firstLine.substr(second + 1);
    AppConst::version = rest.substr(0, rest.find('|'));
}

void UpdatePanel::SetProcess(int process) {
    // Keeps the slider within 0 to 1 and the text within 0% to 100%, whatever the caller passes.
    process = std::clamp(process, 0, 100);
    if (mSlider) mSlider->setValue(process / 100.0f);
    setText(textValue, std::to_string(process) + "%");
}

void UpdatePanel::SetTipText(const std::string&) {}

void UpdatePanel::SetVersionTitle(const std::string&) {}

void UpdatePanel::SetSpeedText(const std::string& text) { setText(textSpeed, text); }

void UpdatePanel::ShowView() {
    // Paths are looked up below this object, and a part that is not found is skipped.
    for (const char* path : {"ButtomAnthor/Title", "Content", "ButtomAnthor", "VersionPanel"})
        if (engine::Transform* child = transform()->Find(path)) child->gameObject()->SetActive(true);
    bShowView = true;
}

void UpdatePanel::ShowTipPanel(UpdateTipType type) {
    // Returns before curType changes, so a call with None leaves a tip that is already open as it
    // is.
    if (type == UpdateTipType::None) return;
    curType = type;
    const auto index = static_cast<size_t>(type);
    // WriteTest has no text of its own; its box shows an empty line.
    std::string text = index < tipTexts.size() ? tipTexts[index] : "";
    if (type == UpdateTipType::ExtractFailed) text = "Unpacking the game resources failed, tap OK to try again.";
    if (type == UpdateTipType::CheckFailed) text = "The version check failed, tap OK to try again.";
    setText(textTipPanel, text);
    setActive(tipsPanel, true);
    // Every tip but the test-mode one waits for the player: the start-up stops here until a tap.
    if (type != UpdateTipType::WriteTest) {
        // A recorded cause goes first with the tip's text in brackets, as in "bad header (The
        // version check failed, tap OK to try again.)". Without one the tip's text alone is the
        // reason.
        const std::string reason = UpdateFailure::Reason();
        RunOutcome::StartupStopped(reason.empty() ? text : reason + " (" + text + ")");
    }
    // CheckNet asks a yes or no question and gets the pair of buttons; the other tips get the
    // single one. Setting both each time undoes what an earlier tip left.
    setActive(btnOK, type != UpdateTipType::CheckNet);
    setActive(twoBtnRoot, type == UpdateTipType::CheckNet);
}

void UpdatePanel::BtnOK_OnClick() {
    switch (curType) {
        case UpdateTipType::None:
            return;
        case UpdateTipType::ForcedUpdate:
            // The tip stays open, and nothing in this case resumes the start-up.
            engine::Application::OpenURL(AppConst::UpdateAppAddress);
            return;
        case UpdateTipType::ConnenctionFailed:
            // The method is given by name, so renaming it means changing this string and its entry
            // in bindMembers() too.
            Invoke("InvokeCheckNet", 1.0f);
            setActive(tipsPanel, false);
            return;
        case UpdateTipType::DownLoadFailed:
            setActive(tipsPanel, false);
            return;
        case UpdateTipType::ExtractFailed:
            Invoke("InvokeExtract", 1.0f);
            setActive(tipsPanel, false);
            return;
        case UpdateTipType::CheckFailed:
            Invoke("InvokeCheckNet", 1.0f);
            setActive(tipsPanel, false);
            return;
        case UpdateTipType::CheckNet:
            // OK on the traffic warning accepts the download, so the resource update starts at
            // once.
            GameManager::Instance()->StartUpdateRes();
            setActive(tipsPanel, false);
            return;
        // WriteTest is the one kind that gets here: its OK closes the tip and quits.
        default:
            setActive(tipsPanel, false);
            GameManager::Instance()->ApplicationQuit();
            return;
    }
}

void UpdatePanel::BtnCannel_OnClick() {
    // The cancel button belongs to the CheckNet pair, so a call under another tip must not quit
    // the game.
    if (curType != UpdateTipType::CheckNet) return;
    setActive(tipsPanel, false);
    GameManager::Instance()->ApplicationQuit();
}

void UpdatePanel::InvokeCheckNet() { GameManager::Instance()->StartCheckAppVersion(); }

void UpdatePanel::InvokeExtract() { GameManager::Instance()->CheckExtractResource(); }

void UpdatePanel::SetTitle(const std::vector<std::string>& files) {
    std::vector<std::string> titles;
    for (const std::string& line : files) {
        if (line.find("Title:") == std::string::npos) continue;
        std::string t = line;
        // Cuts the six characters of "Title:" wherever they occur, so "Title:Rest well" becomes
        // "Rest well"; text before the marker stays. The search starts from the front again after
        // each cut, so a marker formed by joining the two sides goes as well. It ends because t
        // gets shorter each time.
        for (auto pos = t.find("Title:"); pos != std::string::npos; pos = t.find("Title:")) t.erase(pos, 6);
        titles.push_back(t);
    }
    if (titles.empty()) {
        setText(textTitle, "Arrange the game time reasonably");
        return;
    }
    // Static, so it is seeded once per process and moves on from call to call.
    static std::mt19937 random{std::random_device{}()};
    // Both bounds of the distribution are inclusive, hence size() - 1. The empty case has to
    // return above, or this would wrap to a huge index.
    setText(textTitle, titles[std::uniform_int_distribution<size_t>(0, titles.size() - 1)(random)]);
}

void UpdatePanel::CloseWithDelTime(float delTime) {
    setActive(goEffect, false);
    Invoke("Close", delTime);
}

void UpdatePanel::Close() {
    // Hidden first, so the screen disappears even if the destruction is carried out later.
    gameObject()->SetActive(false);
    engine::Destroy(gameObject());
}

void UpdatePanel::bindMembers(engine::ClassBinder<UpdatePanel>& b) {
    // The strings are the names gameplay code sees, so they must keep their spelling, odd ones
    // such as "BtnCannel_OnClick" included, even if the C++ side is renamed.
    b.field("mSlider", &UpdatePanel::mSlider).doc("The progress bar.");
    b.field("textValue", &UpdatePanel::textValue).doc("The percentage text.");
    b.field("textSpeed", &UpdatePanel::textSpeed).doc("The speed and total text.");
    b.field("textTips", &UpdatePanel::textTips).doc("The tip line.");
    b.field("tipsPanel", &UpdatePanel::tipsPanel).doc("The modal tip panel.");
    b.field("textTipPanel", &UpdatePanel::textTipPanel).doc("The modal tip's text.");
    b.field("btnOK", &UpdatePanel::btnOK).doc("The tip's single button.");
    b.field("twoBtnRoot", &UpdatePanel::twoBtnRoot).doc("The tip's pair of buttons.");
    b.field("versionText", &UpdatePanel::versionText).doc("The application version text.");
    b.field("versionResText", &UpdatePanel::versionResText).doc("The resource version text.");
    b.field("versionNextText", &UpdatePanel::versionNextText).doc("The server's resource version text.");
    b.field("textTitle", &UpdatePanel::textTitle).doc("The title line.");
    b.field("bShowView", &UpdatePanel::bShowView).doc("Whether the screen shows the progress.");
    b.field("goEffect", &UpdatePanel::goEffect).doc("The effect shown while updating.");
    b.method("GetVersion", &UpdatePanel::GetVersion)
        .doc("Reads the version text of the local file list into AppConst.version.");
    b.method("SetProcess", &UpdatePanel::SetProcess).doc("Sets the progress in percent.").args("process");
    b.method("SetTipText", &UpdatePanel::SetTipText).doc("Kept for gameplay code; shows nothing.").args("text");
    b.method("SetVersionTitle", &UpdatePanel::SetVersionTitle)
        .doc("Kept for gameplay code; shows nothing.")
        .args("version");
    b.method("SetSpeedText", &UpdatePanel::SetSpeedText).doc("Shows text as the speed.").args("text");
    b.method("ShowView", &UpdatePanel::ShowView).doc("Shows the title, progress and version parts of the screen.");
    b.method("ShowTipPanel", &UpdatePanel::ShowTipPanel).doc("Shows the modal tip of type.").args("type");
    b.method("BtnOK_OnClick", &UpdatePanel::BtnOK_OnClick)
        .doc("The tip's OK: what the shown tip asks for (the download page, another check, ...).");
    b.method("BtnCannel_OnClick", &UpdatePanel::BtnCannel_OnClick).doc("The network tip's cancel: quits.");
    b.method("InvokeCheckNet", &UpdatePanel::InvokeCheckNet).doc("Checks the application version again.");
    b.method("InvokeExtract", &UpdatePanel::InvokeExtract)
        .doc("Extracts the packaged resources when needed, then checks the version.");
    b.method("SetTitle", &UpdatePanel::SetTitle)
        .doc("Shows one of the \"Title:\" lines of files on the title line, picked at random.")
        .args("files");
    b.method("CloseWithDelTime", &UpdatePanel::CloseWithDelTime)
        .doc("Hides the effect and closes the screen after delTime seconds.")
        .args("delTime");
    b.method("Close", &UpdatePanel::Close).doc("Hides and destroys the screen.");
    b.staticMethod("get_Instance", &UpdatePanel::Instance).doc("The start-up screen, or null when none is open.");
}

NH_REGISTER_CLASS(UpdatePanel, "GameWork.UpdatePanel", engine::Behaviour);

}  // namespace GameWork
