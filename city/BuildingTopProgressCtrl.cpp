/*
 * Holds one record per building id and the bar widget that belongs to it. SetData1 and SetData2
 * get or make the record through recordFor, store the reported numbers and empty the bars; Update
 * then advances the records by the frame time. SetPos places the widget, and for one with a
 * RectTransform it also stores the world point, which LateUpdate projects to the screen again each
 * frame. SetPos needs a record with a widget, so it has to come after the first report.
 */
#include "city/BuildingTopProgressCtrl.h"

#include "assets/ResourceManager.h"
#include "city/CityFields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "ui/SceneSprites.h"

using engine::Log;

namespace {
// Resource types index the icon list directly. A type outside it, such as 5 with five icons, is
// logged and gives a null sprite.
engine::SpritePtr spriteOf(const std::vector<engine::SpritePtr>& list, int type) {
    if (type < 0 || size_t(type) >= list.size()) {
        Log::warning("BuildingTopProgressCtrl: no icon for resource type " + std::to_string(type));
        return nullptr;
    }
    return list[size_t(type)];
}
}  // namespace

// The prefab and the resource types are used only when a building's record is first made; later
// calls return the stored record. The result is never null, but its ui is null when the widget
// could not be made, so callers must check that.
TopProgressCtrl* BuildingTopProgressCtrl::recordFor(int bID, const engine::ObjectTemplatePtr& prefab, int resType1,
                                                    int resType2) {
    auto it = ctrlMap.find(bID);
    if (it != ctrlMap.end()) return &it->second;
    // The entry goes into the map before the widget exists, so a failed build is logged once and
    // not tried again on each report. Pointers to std::map values stay valid while other buildings
    // are added.
    TopProgressCtrl& rec = ctrlMap[bID];
    if (!prefab) {
        Log::error("BuildingTopProgressCtrl: no bar widget template set");
        return &rec;
    }
    engine::GameObject* copy = prefab->Instantiate();
    if (!copy) return &rec;
    // Keeping the world placement would scale a UI widget by the inverse of
    // the canvas scale; a UI widget keeps its template's local placement.
    copy->transform()->SetParent(transform(), copy->GetComponent<engine::RectTransform>() == nullptr);
    rec.ui = copy->GetComponent<TopProcess>();
    if (!rec.ui) {
        Log::error("BuildingTopProgressCtrl: the bar widget has no TopProcess");
        return &rec;
    }
    if (auto* icon = rec.ui->icon(0)) icon->setSprite(spriteOf(resTypeSprites, resType1));
    // SetData1 passes -1 as the second type, which skips the second icon.
    if (resType2 >= 0)
        if (auto* icon = rec.ui->icon(1)) icon->setSprite(spriteOf(resTypeSprites, resType2));
    return &rec;
}

// Overwrites the earlier report and restarts the record's clock. The numbers are kept even when
// there is no widget; only the bar reset depends on ui.
void BuildingTopProgressCtrl::SetData1(int bID, int resType1, int resValue1, int resMaxValue1, float costSpeed1) {
    TopProgressCtrl* rec = recordFor(bID, prefeabProcess1, resType1, -1);
    rec->resCount = 1;
    rec->data1 = {resValue1, resMaxValue1, costSpeed1};
    rec->time = 0;
    rec->playProcessAinm = true;
    if (auto* v = rec->ui ? rec->ui->value(0) : nullptr) v->setFillAmount(0);
}

void BuildingTopProgressCtrl::SetData2(int bID, int resType1, int resValue1, int resMaxValue1, float costSpeed1,
                                       int resType2, int resValue2, int resMaxValue2, float costSpeed2) {
    TopProgressCtrl* rec = recordFor(bID, prefeabProcess2, resType1, resType2);
    rec->resCount = 2;
    rec->data1 = {resValue1, resMaxValue1, costSpeed1};
    rec->data2 = {resValue2, resMaxValue2, costSpeed2};
    rec->time = 0;
    rec->playProcessAinm = true;
    // Both bars start again from empty, each only if the widget has it.
    for (size_t i = 0; i < 2; ++i)
        if (auto* v = rec->ui ? rec->ui->value(i) : nullptr) v->setFillAmount(0);
}

void BuildingTopProgressCtrl::SetPos(int bID, engine::Vector3 pos) {
    auto it = ctrlMap.find(bID);
    if (it == ctrlMap.end() || !it->second.ui) return;
    it->second.ui->transform()->setPosition(pos);
    // A widget on the screen-space canvas: its layout would undo a world
    // position at once, so it follows the world point on screen instead.
    if (it->second.ui->GetComponent<engine::RectTransform>()) {
        worldPos_[bID] = pos;
        placeOnScreen(bID, pos);
    }
}

// Goes from world point to screen point to the parent's local space, then to an offset from the
// widget's anchor. If the record, widget, camera or parent rectangle is lacking, or the projection
// fails, the widget stays where it was.
void BuildingTopProgressCtrl::placeOnScreen(int bID, engine::Vector3 pos) {
    const TopProgressCtrl* rec = recordOf(bID);
    engine::Camera* cam = engine::Camera::main();
    if (!rec || !rec->ui || !cam) return;
    auto* rt = rec->ui->GetComponent<engine::RectTransform>();
    engine::RectTransform* parent = rt ? rt->parentRect() : nullptr;
    if (!parent) return;
    const engine::Vector3 screen = cam->WorldToScreenPoint(pos);
    engine::Vector2 local;
    if (!engine::RectTransform::ScreenPointToLocalPointInRectangle(parent, {screen.x, screen.y}, nullptr, local))
        return;
    // Relative to the anchor point (the widget's anchors are a point).
    const engine::Rect r = parent->rect();
    // Example: a parent rect with x -540 and width 1080 has its anchor at 0 for anchorMin.x 0.5,
    // so local x 100 stays 100; for anchorMin.x 0 the anchor is -540 and the offset becomes 640.
    const engine::Vector2 anchor{r.x + rt->anchorMin().x * r.width, r.y + rt->anchorMin().y * r.height};
    rt->setAnchoredPosition(local - anchor);
}

// The world points are fixed, but a moving camera changes where they fall on the screen, so they
// are projected again each frame.
void BuildingTopProgressCtrl::LateUpdate() {
    for (const auto& [bID, pos] : worldPos_) placeOnScreen(bID, pos);
}

const TopProgressCtrl* BuildingTopProgressCtrl::recordOf(int bID) const {
    auto it = ctrlMap.find(bID);
    return it == ctrlMap.end() ? nullptr : &it->second;
}

void BuildingTopProgressCtrl::Update() {
    const float dt = engine::Time::deltaTime();
    // Records without a widget are stepped too, so Step must cope with a null ui.
    for (auto& [id, rec] : ctrlMap) rec.Step(dt);
}

namespace {
// Splits at the first colon: "ui:Bar" loads asset "Bar" from bundle "ui". An empty name means no
// template and is not logged; a name without a colon is.
engine::ObjectTemplatePtr templateFromName(const std::string& name) {
    const auto colon = name.find(':');
    if (colon == std::string::npos) {
        if (!name.empty()) Log::warning("scene data: template '" + name + "' is not of the form bundle:asset");
        return nullptr;
    }
    return GameWork::ResourceManager::Instance()->LoadPrefab(name.substr(0, colon), name.substr(colon + 1));
}
}  // namespace

void BuildingTopProgressCtrl::setPrefab1Name(std::string v) {
    prefeabProcess1 = templateFromName(v);
    // The text is kept even if loading gave nothing, so reading the property returns what was set.
    // The move must come after the lookup that reads v.
    prefabNames_[0] = std::move(v);
}

void BuildingTopProgressCtrl::setPrefab2Name(std::string v) {
    prefeabProcess2 = templateFromName(v);
    prefabNames_[1] = std::move(v);
}

engine::StringList BuildingTopProgressCtrl::resTypeSpriteNames() const { return widgets::spriteNames(resTypeSprites); }

void BuildingTopProgressCtrl::setResTypeSpriteNames(engine::StringList v) {
    resTypeSprites.clear();
    // Each name adds exactly one entry, because the position in the list is the resource type.
    for (auto& name : v) resTypeSprites.push_back(widgets::spriteFromName(name));
}

// Scene data and gameplay code use these names as keys, spelling included, so renaming one here
// breaks whatever refers to it.
void BuildingTopProgressCtrl::bindMembers(engine::ClassBinder<BuildingTopProgressCtrl>& b) {
    b.method("SetData1", &BuildingTopProgressCtrl::SetData1)
        .args("bID", "resType1", "resValue1", "resMaxValue1", "costSpeed1")
        .doc("Reports one resource of building bID: fills its bar and starts draining it at costSpeed1.")
        .method("SetData2", &BuildingTopProgressCtrl::SetData2)
        .args("bID", "resType1", "resValue1", "resMaxValue1", "costSpeed1", "resType2", "resValue2", "resMaxValue2",
              "costSpeed2")
        .doc("Reports two resources of building bID on a two-bar widget.")
        .method("SetPos", &BuildingTopProgressCtrl::SetPos)
        .args("bID", "pos")
        .doc("Moves the bar of building bID over the world position pos (nothing for a building without a bar).")
        .bind()
        .property("prefeabProcess1", &BuildingTopProgressCtrl::prefab1Name, &BuildingTopProgressCtrl::setPrefab1Name)
        .doc("The template of the one-bar widget, by name.")
        .property("prefeabProcess2", &BuildingTopProgressCtrl::prefab2Name, &BuildingTopProgressCtrl::setPrefab2Name)
        .doc("The template of the two-bar widget, by name.")
        .property("resTypeSprites", &BuildingTopProgressCtrl::resTypeSpriteNames,
                  &BuildingTopProgressCtrl::setResTypeSpriteNames)
        .doc("The resource-type icons, by sprite name.");
}

NH_REGISTER_CLASS(BuildingTopProgressCtrl, "BuildingTopProgressCtrl", engine::Behaviour);
