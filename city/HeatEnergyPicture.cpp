// GCC 12 takes the reflection binder's argument optionals for uninitialized
// once the handle-taking method below is inlined (a false alarm: each is
// checked before use); set before the includes, where that code lives.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "city/HeatEnergyPicture.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>

#include "assets/ResourceManager.h"
#include "city/CityFields.h"
#include "city/GameFuncs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "util/ListText.h"

using engine::Color;
using engine::Log;

namespace GameWork {

namespace {

// Succeeds only if the whole trimmed text is one number, so "3x" and an empty text fail.
// from_chars also accepts "inf" and "nan"; the finite check turns them away, as a NaN threshold
// would make the comparisons in levelFor false.
bool parseFloat(const std::string& text, float& out) {
    const std::string t = ListText::Trim(text);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size() && std::isfinite(out);
}

// The end check rejects "2.5", where parsing stops at the point, and a value too large for int
// fails instead of wrapping.
bool parseInt(const std::string& text, int& out) {
    const std::string t = ListText::Trim(text);
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
    return ec == std::errc() && p == t.data() + t.size();
}

// Thresholds: the first field of each ";" item, further fields ignored.
void parseThresholds(const std::string& cfg, std::vector<float>& out, const char* what) {
    for (const auto& item : ListText::Split(cfg, ';')) {
        float v = 0;
        // "3,10;5,20" yields the thresholds 3 and 5. Calling front() relies on Split returning at
        // least one part, even for an empty item.
        const std::string first = ListText::Split(item, ',').front();
        if (!parseFloat(first, v)) {
            Log::error(std::string("HeatEnergyPicture.Init: ") + what + " item \"" + item +
                       "\" is not a number, skipped");
            // A skipped item leaves no gap: the thresholds after it move down one index, and
            // Refresh checks later that three are there.
            continue;
        }
        out.push_back(v);
    }
}

// Needs at least three thresholds in ascending order; Refresh checks the count, nothing here
// checks the order. With 2, 4 and 6, a distance of 1.9 gives level 1, exactly 2 gives level 2, 5
// gives level 3, and 6 or more gives level 4.
int levelFor(float d, const std::vector<float>& t) {
    if (d < t[0]) return 1;
    if (d < t[1]) return 2;
    if (d < t[2]) return 3;
    return 4;
}

}  // namespace

// The markers begin hidden, in step with isOpen, which begins false.
void HeatEnergyPicture::Start() { setRootActive(false); }

void HeatEnergyPicture::setRootActive(bool active) {
    if (go_HeatPicRoot) go_HeatPicRoot->SetActive(active);
}

// The lists are appended to, not replaced. Since levelFor reads just the first three entries, a
// list that already holds three keeps its distances in force until it is cleared or set anew.
void HeatEnergyPicture::Init(const std::string& bigCfg, const std::string& littleCfg, const std::string& engerCfg) {
    parseThresholds(bigCfg, bigCfgs, "bigCfg");
    parseThresholds(littleCfg, littleCfgs, "littleCfg");
    for (const auto& item : ListText::Split(engerCfg, ';')) {
        int v = 0;
        if (!parseInt(item, v)) {
            Log::error("HeatEnergyPicture.Init: engerCfg item \"" + item + "\" is not an integer, skipped");
            continue;
        }
        engerCfgs.push_back(v);
    }
}

// Levels count from 1 and the list from 0, so level 1 takes NodeColors[0]. A level without a
// colour, such as 4 in a list of three, falls back to white instead of reading past the end.
Color HeatEnergyPicture::nodeColor(int level) const {
    const int i = level - 1;
    if (i < 0 || i >= static_cast<int>(NodeColors.size())) return Color::white();
    return NodeColors[size_t(i)];
}

// The arguments are the lowest cell of an 8 by 8 block, not a block index: AddBigNode(8, 16)
// covers x 8..15 and y 16..23. Calls that overlap are allowed.
void HeatEnergyPicture::AddBigNode(int bigX, int bigY) {
    engine::SpritePtr sprite;
    // Loaded once before the loops and shared by the markers of the block. Without a resource
    // manager the sprite stays empty, yet the markers are still created and counted.
    if (auto* rm = ResourceManager::Instance()) sprite = rm->LoadSprite("_main_cityres_weilantexture", "mark_bai");
    engine::Transform* root = go_HeatPicRoot ? go_HeatPicRoot->transform() : nullptr;
    int skipped = 0;
    for (int x = bigX; x <= bigX + 7; ++x) {
        for (int y = bigY; y <= bigY + 7; ++y) {
            // The id is x + 48 * y, so cell (3, 2) gets 99. It is unique only while x stays in
            // 0..47: (48, 0) and (0, 1) both give 48, and whichever comes second is skipped.
            const int id = GameFuncs::GetID(x, y);
            // One marker per cell id: a block over cells already covered
            // leaves those markers as they are.
            if (nodeMap.count(id)) {
                ++skipped;
                continue;
            }
            HeatNode node;
            node.level = 10;
            node.ID = id;
            node.pos_x = x;
            node.pos_y = y;
            auto* go = engine::GameObject::Create("HeatNode_" + std::to_string(x) + "_" + std::to_string(y));
            go->transform()->SetParent(root, false);
            auto* r = go->AddComponent<engine::SpriteRenderer>();
            r->sprite = sprite;
            // The half steps put the marker at the middle of its cell rather than on a corner.
            // Cell (2, 1) asks for (2.5, 1.5) and gets x = 3.25 + 1.95 + 1.3 = 6.5 and y = 0.975 -
            // 1.625 = -0.65, relative to the root.
            go->transform()->setLocalPosition(GameFuncs::GetU3DPos(x + 0.5f, y + 0.5f));
            node.render = r;
            // A new marker counts as out of range of heat sources until the next Refresh works out
            // its real level.
            node.level = 4;
            r->color = nodeColor(4);
            nodeMap.emplace(id, std::move(node));
            nodeOrder.push_back(id);
            // The grid lacks this marker until it is rebuilt; Refresh does that once, however many
            // blocks were added before it.
            gridStale_ = true;
        }
    }
    if (skipped > 0)
        Log::warning("HeatEnergyPicture.AddBigNode(" + std::to_string(bigX) + ", " + std::to_string(bigY) +
                     "): " + std::to_string(skipped) + " cells already had a marker, kept");
}

// Linear search that returns null for an unknown id. The caller gets the stored record itself, not
// a copy, so changes made through it are seen by both lists.
std::shared_ptr<BuildingHeatData> HeatEnergyPicture::findBuilding(int bID) const {
    for (const auto& b : buildingList)
        if (b && b->bID == bID) return b;
    return nullptr;
}

void HeatEnergyPicture::SetHeatData(int bID, int typeID, int x, int y, int heatLevel, int level,
                                    engine::Handle<engine::SpriteRenderer> render) {
    // A heat level of 7 is logged and stored as 4, the highest that tintBuildings accepts. Levels
    // below 1 are stored as they come, and tintBuildings then passes over that building.
    if (heatLevel > 4) {
        Log::error("bID:" + std::to_string(bID) + ",heatLevel:" + std::to_string(heatLevel));
        heatLevel = 4;
    }
    auto data = findBuilding(bID);
    if (!data) {
        data = std::make_shared<BuildingHeatData>();
        buildingList.push_back(data);
    }
    // A building fed again is updated in place and keeps its position in buildingList. isValid is
    // not written here, so what SetGuoluIsValid set earlier survives.
    data->bID = bID;
    data->posID = GameFuncs::GetID(x, y);
    data->render = render;
    data->pos_x = x;
    data->pos_y = y;
    data->heatLevel = heatLevel;
    // Cleared first, so that a type other than 71 or 1 ends up with 0 and returns before the push:
    // such a building is tinted but not added as a heat source.
    data->hotType = 0;
    data->level = level;
    if (typeID == 71) data->hotType = 2;
    else if (typeID == 1) data->hotType = 1;
    else return;
    // Both lists share one record. That is how SetGuoluIsValid, which searches buildingList,
    // reaches the flag that Refresh reads through heatList.
    heatList.push_back(data);
}

// The building must have been fed first: an unknown id or one that is no heat source is ignored
// without a message. The markers change at the next Refresh.
void HeatEnergyPicture::SetGuoluIsValid(int bID, bool isValid) {
    auto data = findBuilding(bID);
    if (data && data->hotType > 0) data->isValid = isValid;
}

// Returns a pointer into nodeMap, or null if the id has no marker. The level seen through it dates
// from the last Refresh.
const HeatNode* HeatEnergyPicture::nodeAt(int id) const {
    auto it = nodeMap.find(id);
    return it == nodeMap.end() ? nullptr : &it->second;
}

void HeatEnergyPicture::buildGrid() {
    // Cleared before the early returns, so the decision to go without a grid is remembered too and
    // not worked out again at each Refresh.
    gridStale_ = false;
    grid_.clear();
    gridW_ = gridH_ = 0;
    if (nodeMap.empty()) return;
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    for (auto& [id, node] : nodeMap) {
        minX = std::min(minX, node.pos_x);
        maxX = std::max(maxX, node.pos_x);
        minY = std::min(minY, node.pos_y);
        maxY = std::max(maxY, node.pos_y);
    }
    gridX_ = minX, gridY_ = minY;
    gridW_ = maxX - minX + 1, gridH_ = maxY - minY + 1;
    // Blocks far apart (server data) would make a huge, nearly empty box.
    if (int64_t(gridW_) * gridH_ > int64_t(nodeMap.size()) * 4 + 4096) {
        // An empty grid_ tells Refresh to look cells up in nodeMap instead. Two blocks make 128
        // markers and allow 4608 cells: at (0, 0) and (40, 40) the box is 48 by 48, or 2304, and
        // gets a grid; at (0, 0) and (100, 100) it is 108 by 108, or 11664, and does not.
        gridW_ = gridH_ = 0;
        return;
    }
    // Cells without a marker stay null. For a single block at (8, 16) the box is 8 by 8, and cell
    // (10, 17) has index 2 + 8 * 1 = 10.
    grid_.assign(size_t(gridW_) * size_t(gridH_), nullptr);
    // The grid points into nodeMap. An unordered_map keeps its elements in place when it grows, so
    // these pointers survive later additions; erasing a marker would need a rebuild before the
    // grid is used again.
    for (auto& [id, node] : nodeMap)
        grid_[size_t(node.pos_x - gridX_) + size_t(gridW_) * size_t(node.pos_y - gridY_)] = &node;
}

// Resets the markers to level 4, then lets each working source lower the levels within its reach.
// Since the lowest level wins, the order of the sources does not matter. With a grid, levels are
// settled first and colours written at the end; without one, colours are written along the way.
void HeatEnergyPicture::Refresh() {
    if (gridStale_) buildGrid();
    const Color none = nodeColor(4);
    int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
    if (!grid_.empty()) {
        // Each marker's colour is set once, from its final level.
        for (HeatNode* node : grid_)
            if (node) node->level = 4;
        minX = gridX_, maxX = gridX_ + gridW_ - 1, minY = gridY_, maxY = gridY_ + gridH_ - 1;
    } else {
        // The colour must be reset here as well, because the colouring loop at the end walks
        // grid_, which is empty on this path.
        for (auto& [id, node] : nodeMap) {
            node.level = 4;
            if (node.render) node.render->color = none;
            minX = std::min(minX, node.pos_x);
            maxX = std::max(maxX, node.pos_x);
            minY = std::min(minY, node.pos_y);
            maxY = std::max(maxY, node.pos_y);
        }
    }
    for (const auto& src : heatList) {
        // Without markers the bounds still hold their starting extremes, so no source may go
        // further.
        if (!src || !src->isValid || nodeMap.empty()) continue;
        const auto& cfg = src->hotType == 1 ? bigCfgs : littleCfgs;
        // levelFor reads three entries unchecked, so a source with a shorter list is logged and
        // left out while the others still count.
        if (cfg.size() < 3) {
            Log::error("HeatEnergyPicture.Refresh: " + std::string(src->hotType == 1 ? "bigCfgs" : "littleCfgs") +
                       " needs three thresholds, has " + std::to_string(cfg.size()));
            continue;
        }
        // A large source is measured from one cell further along both axes: stored at (10, 10),
        // its centre is (11, 11). The 64-bit type keeps this sum and the reach below from
        // overflowing.
        const int64_t cx = src->hotType == 1 ? int64_t(src->pos_x) + 1 : src->pos_x;
        const int64_t cy = src->hotType == 1 ? int64_t(src->pos_y) + 1 : src->pos_y;
        // The extra 1 makes up for the open upper end. An outer threshold of 6 gives r = 7 and the
        // columns c - 7 to c + 6, which hold each cell nearer than 6. A huge threshold saturates
        // to the largest int.
        const int64_t r = GameFuncs::RoundHalfEvenToInt(cfg[2] + 1.0f);
        // The half-open square [c - r, c + r), cut to where markers are: a
        // huge reach from server data costs no more than the map itself.
        const int64_t x0 = std::max<int64_t>(cx - r, minX), x1 = std::min<int64_t>(cx + r - 1, maxX);
        const int64_t y0 = std::max<int64_t>(cy - r, minY), y1 = std::min<int64_t>(cy + r - 1, maxY);
        if (!grid_.empty()) {
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y) {
                    // Needs no range check, because x and y were cut to the box the grid spans.
                    HeatNode* node = grid_[size_t(x - gridX_) + size_t(gridW_) * size_t(y - gridY_)];
                    if (!node) continue;
                    const float dx = float(x - cx), dy = float(y - cy);
                    // With thresholds 2, 4 and 6, a cell 3 across and 4 down from the centre is at
                    // distance 5 and gets level 3. If another source already gave it level 1, the
                    // minimum keeps 1.
                    node->level = std::min(node->level, levelFor(std::sqrt(dx * dx + dy * dy), cfg));
                }
            continue;
        }
        for (int64_t x = x0; x <= x1; ++x) {
            for (int64_t y = y0; y <= y1; ++y) {
                auto it = nodeMap.find(GameFuncs::GetID(int(x), int(y)));
                if (it == nodeMap.end()) continue;
                HeatNode& node = it->second;
                // Ids wrap into the neighbouring row outside 0..47; only the
                // marker that really stands on (x, y) counts.
                if (node.pos_x != x || node.pos_y != y) continue;
                const float dx = float(x - cx), dy = float(y - cy);
                const float d = std::sqrt(dx * dx + dy * dy);
                const int level = levelFor(d, cfg);
                // SetLevel ignores a level that is not lower than the current one, so a 4 changes
                // nothing and a weaker source cannot undo a stronger one.
                node.SetLevel(level, nodeColor(level));
            }
        }
    }
    // Does nothing without a grid, where the colours are already in place.
    for (HeatNode* node : grid_)
        if (node && node->render) node->render->color = nodeColor(node->level);
    // Gives buildings fed or changed while the overlay is open their tint. When it is closed the
    // sprites must keep the white that Hide gave them.
    if (isOpen) tintBuildings();
}

// Heat level 1 takes buildingColors[0] and level 4 takes buildingColors[3]. A building whose level
// has no colour in the list keeps the colour it has now.
void HeatEnergyPicture::tintBuildings() {
    for (const auto& b : buildingList) {
        if (!b || b->heatLevel < 1 || b->heatLevel > 4) continue;
        if (size_t(b->heatLevel - 1) >= buildingColors.size()) continue;
        if (b->render) b->render->color = buildingColors[size_t(b->heatLevel - 1)];
    }
}

// Does not work out marker levels; they appear as the last Refresh left them.
void HeatEnergyPicture::Open() {
    isOpen = true;
    setRootActive(true);
    tintBuildings();
}

// isOpen goes false so that a later Refresh does not tint the buildings again. Earlier sprite
// colours are not remembered: each building sprite becomes plain white, tinted before or not.
void HeatEnergyPicture::Hide() {
    isOpen = false;
    setRootActive(false);
    for (const auto& b : buildingList)
        if (b && b->render) b->render->color = Color::white();
}

engine::StringList HeatEnergyPicture::nodeColorsHex() const { return CityFields::colorsToHex(NodeColors); }
// Nothing is repainted here; markers take the new colours at the next Refresh.
void HeatEnergyPicture::setNodeColorsHex(engine::StringList v) {
    CityFields::colorsFromHex(v, NodeColors, "NodeColors");
}
engine::StringList HeatEnergyPicture::buildingColorsHex() const { return CityFields::colorsToHex(buildingColors); }
void HeatEnergyPicture::setBuildingColorsHex(engine::StringList v) {
    CityFields::colorsFromHex(v, buildingColors, "buildingColors");
}

namespace {
// The public lists cross to gameplay code as packed 32-bit values
// (city/managed/HeatEnergyPicture.cs unpacks them).
template <class T>
engine::Bytes packed(const std::vector<T>& values) {
    // Copies raw memory, so T must be a plain value type: three floats become 12 bytes. The empty
    // case is skipped because data() may then be null, which memcpy does not allow.
    engine::Bytes out(values.size() * sizeof(T));
    if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
    return out;
}
// The reverse of packed. The integer division drops trailing bytes that do not fill a value, so 10
// bytes give two floats.
template <class T>
std::vector<T> unpacked(const engine::Bytes& bytes) {
    std::vector<T> out(bytes.size() / sizeof(T));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(T));
    return out;
}
// Flattens to four floats per colour in the order r, g, b, a; two colours make 32 bytes.
// unpackedColors relies on the same order.
engine::Bytes packedColors(const std::vector<engine::Color>& colors) {
    std::vector<float> channels;
    for (const engine::Color& c : colors) channels.insert(channels.end(), {c.r, c.g, c.b, c.a});
    return packed(channels);
}
std::vector<engine::Color> unpackedColors(const engine::Bytes& bytes) {
    const std::vector<float> f = unpacked<float>(bytes);
    std::vector<engine::Color> out;
    // Writing i + 3 < size avoids size - 3, which would wrap round for a short list. An incomplete
    // last colour is dropped: six floats give one colour.
    for (size_t i = 0; i + 3 < f.size(); i += 4) out.push_back({f[i], f[i + 1], f[i + 2], f[i + 3]});
    return out;
}
// One record as eight ints: bID, posID, pos_x, pos_y, level, heatLevel, hotType, isValid.
engine::Bytes packedRecords(const std::vector<std::shared_ptr<BuildingHeatData>>& list) {
    // The order of the fields is a contract with the code that unpacks them, so change both
    // together. The sprite cannot travel as an int and is fetched by index through __Render.
    // Entries must not be null.
    std::vector<int32_t> ints;
    for (const auto& r : list)
        ints.insert(ints.end(),
                    {r->bID, r->posID, r->pos_x, r->pos_y, r->level, r->heatLevel, r->hotType, r->isValid ? 1 : 0});
    return packed(ints);
}
}  // namespace

void HeatEnergyPicture::bindMembers(engine::ClassBinder<HeatEnergyPicture>& b) {
    using engine::ManagedType;
    const ManagedType floats{"float[]"}, ints{"int[]"}, colors{"Engine.Color[]"},
        records{"GameWork.BuildingHeatData[]"};
    b.field("go_HeatPicRoot", &HeatEnergyPicture::go_HeatPicRoot)
        .doc("The parent of the overlay's markers; shown while the overlay is open.")
        // Scene data gives the colours as hex texts; gameplay code sees Color[] (city/managed/HeatEnergyPicture.cs).
        .property("NodeColors", &HeatEnergyPicture::nodeColorsHex, &HeatEnergyPicture::setNodeColorsHex)
        .doc("The colours of the four marker levels.")
        .handWritten()
        .property("buildingColors", &HeatEnergyPicture::buildingColorsHex, &HeatEnergyPicture::setBuildingColorsHex)
        .doc("The building tints by heat level.")
        .handWritten()
        .declared("get_NodeColors", false, colors, {})
        .doc("The colours of the four marker levels (a copy).")
        .declared("set_NodeColors", false, {"void"}, {colors})
        .doc("The colours of the four marker levels (a copy).")
        .args("value")
        .declared("get_buildingColors", false, colors, {})
        .doc("The building tints by heat level (a copy).")
        .declared("set_buildingColors", false, {"void"}, {colors})
        .doc("The building tints by heat level (a copy).")
        .args("value")
        .declared("get_bigCfgs", false, floats, {})
        .doc("Distance thresholds of large heat sources (a copy).")
        .declared("set_bigCfgs", false, {"void"}, {floats})
        .doc("Distance thresholds of large heat sources (a copy).")
        .args("value")
        .declared("get_littleCfgs", false, floats, {})
        .doc("Distance thresholds of small heat sources (a copy).")
        .declared("set_littleCfgs", false, {"void"}, {floats})
        .doc("Distance thresholds of small heat sources (a copy).")
        .args("value")
        .declared("get_engerCfgs", false, ints, {})
        .doc("The third configuration list, kept for gameplay code (a copy).")
        .declared("set_engerCfgs", false, {"void"}, {ints})
        .doc("The third configuration list, kept for gameplay code (a copy).")
        .args("value")
        .declared("get_heatList", false, records, {})
        .doc("The heat sources in the order they were fed (a snapshot).")
        .declared("get_buildingList", false, records, {})
        .doc("Every building fed, in the order first fed (a snapshot).")
        .method(
            "__Lists",
            +[](HeatEnergyPicture* h, int which) {
                // Numbers 0 to 4 must mean the same lists here and in __SetList, and 5 the same
                // list as in __Render. Any other number gives buildingList.
                switch (which) {
                    case 0:
                        return packedColors(h->NodeColors);
                    case 1:
                        return packedColors(h->buildingColors);
                    case 2:
                        return packed(h->bigCfgs);
                    case 3:
                        return packed(h->littleCfgs);
                    case 4:
                        return packed(h->engerCfgs);
                    case 5:
                        return packedRecords(h->heatList);
                    default:
                        return packedRecords(h->buildingList);
                }
            })
        .args("which")
        .bind()
        .method(
            "__SetList",
            +[](HeatEnergyPicture* h, int which, const engine::Bytes& values) {
                // Replaces the whole list and repaints nothing. The two record lists cannot be set
                // this way, so 5 and above are ignored.
                switch (which) {
                    case 0:
                        h->NodeColors = unpackedColors(values);
                        break;
                    case 1:
                        h->buildingColors = unpackedColors(values);
                        break;
                    case 2:
                        h->bigCfgs = unpacked<float>(values);
                        break;
                    case 3:
                        h->littleCfgs = unpacked<float>(values);
                        break;
                    case 4:
                        h->engerCfgs = unpacked<int>(values);
                        break;
                    default:
                        break;
                }
            })
        .args("which", "values")
        .bind()
        .method(
            "__Render",
            +[](HeatEnergyPicture* h, int which, int index) -> engine::SpriteRenderer* {
                // Picks the list as __Lists does for 5 and up, so a record's place in that
                // snapshot finds its sprite, provided nothing was added in between.
                const auto& list = which == 5 ? h->heatList : h->buildingList;
                return index >= 0 && index < static_cast<int>(list.size()) ? list[size_t(index)]->render.get()
                                                                           : nullptr;
            })
        .args("which", "index")
        .bind()
        .method("Init", &HeatEnergyPicture::Init)
        .args("bigCfg", "littleCfg", "engerCfg")
        .doc(
            "Parses the three configuration lists (\";\"-separated items) and appends to bigCfgs, littleCfgs and "
            "engerCfgs.")
        .method("AddBigNode", &HeatEnergyPicture::AddBigNode)
        .args("bigX", "bigY")
        .doc("Adds the markers of the block (bigX, bigY).")
        .method("SetHeatData", &HeatEnergyPicture::SetHeatData)
        .args("bID", "typeID", "x", "y", "heatLevel", "level", "render")
        .doc(
            "Feeds building bID: its cell, heat level and sprite; typeID 1 and 71 make it a large or small heat "
            "source.")
        .method("SetGuoluIsValid", &HeatEnergyPicture::SetGuoluIsValid)
        .args("bID", "isValid")
        .doc("Whether the heat source bID works.")
        .method("Refresh", &HeatEnergyPicture::Refresh)
        .doc("Recolours every marker by the distance to the nearest working heat source.")
        .method("Open", &HeatEnergyPicture::Open)
        .doc("Shows the overlay and tints the buildings by heat level.")
        .method("Hide", &HeatEnergyPicture::Hide)
        .doc("Hides the overlay and removes the tints.")
        .method("IsOpen", &HeatEnergyPicture::IsOpen)
        .doc("Whether the overlay is shown.");
}

NH_REGISTER_CLASS(HeatEnergyPicture, "GameWork.HeatEnergyPicture", engine::Behaviour);

}  // namespace GameWork
