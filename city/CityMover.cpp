/*
 * Walks an object along a list of cells and shows the child object that fits its direction of
 * travel. BegMove stores the path and chooseTarget picks the next cell, setting both the wanted
 * direction (state) and the world point to head for (targetV3). Update then turns, steps towards
 * that point, advances moveIndex on arrival and finally publishes the cell, which the next
 * chooseTarget compares against. state is the direction wanted and animState the one shown; face
 * works only while they differ. The remaining functions convert paths and object lists for scene
 * data and scripts.
 */
#include "city/CityMover.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "city/CityFields.h"
#include "city/GameFuncs.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/platform/Log.h"

using engine::Vector2;
using engine::Vector3;

void CityMover::Start() {
    // Both ends included.
    const float u = float(engine::Random::NextSeed() >> 8) * (1.0f / 16777215.0f);
    // The spread is applied once and overwrites moveSpeed, so a speed set after Start is used
    // exactly as given. With the defaults 0.3 and 0.05, u = 0 gives 0.25 and u = 1 gives 0.35.
    const float lo = moveSpeed - rangeSpeedArea, hi = moveSpeed + rangeSpeedArea;
    moveSpeed = lo + (hi - lo) * u;
}

void CityMover::BegMove(std::optional<std::vector<Vector2>> _list) {
    // A new path replaces one still being walked without calling eOnMoveEnd for the old one.
    targetList = std::move(_list);
    if (!targetList) {
        engine::Log::error("tragetList = null 不能移动！");
        return;
    }
    // Set before chooseTarget, which may clear it again: an empty path, or one holding just the
    // current cell, ends inside this call and runs the callback before BegMove returns.
    isMove = true;
    moveIndex = 0;
    chooseTarget();
}

void CityMover::chooseTarget() {
    const size_t n = targetList ? targetList->size() : 0;
    int dx = 0, dy = 0;
    Vector2 p;
    // Skips cells the mover already stands in, judged by the cell Update last published. From cell
    // (3, 4), the path (3, 4), (4, 4) heads straight for its second entry.
    while (size_t(moveIndex) < n) {
        p = (*targetList)[size_t(moveIndex)];
        dx = GameFuncs::TruncToInt(p.x) - pos_x;
        dy = GameFuncs::TruncToInt(p.y) - pos_y;
        if (dx == 0 && dy == 0) {
            ++moveIndex;
            continue;
        }
        break;
    }
    if (size_t(moveIndex) >= n) {
        OnMoveEnd();
        return;
    }
    // X decides before Y, so a diagonal step with dx = 1 and dy = 1 gives 4. The final 3 means dy
    // < 0, because the loop has already skipped the case where both are 0.
    state = dx > 0 ? 4 : dx < 0 ? 2 : dy > 0 ? 1 : 3;
    targetV3 = GameFuncs::GetU3DPos(p.x + 0.5f, p.y + 0.5f);
}

void CityMover::OnMoveEnd() {
    // Path and flag are cleared before the callback, so a callback that calls BegMove keeps its
    // new path instead of having it wiped here.
    targetList.reset();
    isMove = false;
    if (eOnMoveEnd) eOnMoveEnd();
}

// Gives 1 to 4 for a turn between neighbouring directions, the same both ways: 1 to 4 and 4 to 1
// both give 4. Equal, opposite or out-of-range directions give 0, meaning no turn look, which
// covers the initial shown direction 0.
int CityMover::TurnState(int shown, int wanted) {
    static constexpr int table[4][4] = {{0, 1, 0, 4}, {1, 0, 2, 0}, {0, 2, 0, 3}, {4, 0, 3, 0}};
    if (shown < 1 || shown > 4 || wanted < 1 || wanted > 4) return 0;
    return table[shown - 1][wanted - 1];
}

// Completes a change of look: animState now equals state, so Update stops calling face until state
// changes again. A state without a matching object, such as 0, leaves all of them hidden and
// OnShown uncalled.
void CityMover::showDirection() {
    time = 0;
    animState = state;
    for (auto& t : turnList)
        if (t) t->SetActive(false);
    engine::GameObject* visible = nullptr;
    for (size_t i = 0; i < stateList.size(); ++i) {
        if (!stateList[i]) continue;
        const bool on = int(i) + 1 == state;
        stateList[i]->SetActive(on);
        if (on) visible = stateList[i].get();
    }
    if (visible) OnShown(visible);
}

// Leaves animState alone, so face runs again next frame and the turn goes on; OnShown is repeated
// on each of those frames.
void CityMover::showTurn() {
    for (auto& s : stateList)
        if (s) s->SetActive(false);
    engine::GameObject* visible = nullptr;
    for (size_t j = 0; j < turnList.size(); ++j) {
        if (!turnList[j]) continue;
        const bool on = int(j) + 1 == turnState;
        turnList[j]->SetActive(on);
        if (on) visible = turnList[j].get();
    }
    if (visible) OnShown(visible);
}

namespace {
// Arrival is within 0.15 of the target, tested on the squared distance: the
// smallest square whose root is not below 0.15, so the test decides exactly
// as comparing the root would.
float arrivalLimitSquared() {
    constexpr float kArrival = 0.15f;
    // The rounded square may lie slightly off the wanted limit. The first loop steps down until
    // the root is below 0.15, the second back up to the first value that is not.
    float s = kArrival * kArrival;
    while (std::sqrt(s) >= kArrival) s = std::nextafter(s, 0.0f);
    while (std::sqrt(s) < kArrival) s = std::nextafter(s, 1.0f);
    return s;
}
const float kArrivedBelow = arrivalLimitSquared();
}  // namespace

void CityMover::face(float dt) {
    // Worked out afresh each frame from the direction still shown, so a state that changes in
    // mid-turn can pick another turn object while time keeps running.
    turnState = TurnState(animState, state);
    if (turnState == 0) {
        showDirection();
    } else {
        showTurn();
        // With turnTime 0.2 and frames of 0.06, the sums 0.06, 0.12 and 0.18 keep the turn object;
        // 0.24 on the fourth frame brings up the direction.
        time += dt;
        if (time > turnTime) showDirection();
    }
}

void CityMover::Update() {
    const float dt = engine::Time::deltaTime();
    // Turning does not hold up walking: the step below still runs in the same frame.
    if (state != animState) face(dt);
    if (!transform_) transform_ = transform();
    engine::Transform* t = transform_;
    // A mover at the root (the usual case) reads and writes its local
    // placement: no walk up a parent chain.
    const bool root = !t->parent();
    Vector3 pos = root ? t->localPosition() : t->position();
    if (isMove) {
        const Vector3 to = targetV3 - pos;
        const float len = to.magnitude();
        // Standing exactly on the target gives a zero direction instead of a division by zero, and
        // the arrival test below then passes.
        const Vector3 dir = len > 0 ? to * (1.0f / len) : Vector3{};
        const Vector3 next = pos + dir * (moveSpeed * dt);
        if (root) {
            t->setLocalPosition(next);
            pos = next;
        } else {
            t->setPosition(next);
            pos = t->position();
        }
        const Vector3 left = targetV3 - next;
        if (left.sqrMagnitude() < kArrivedBelow) {
            ++moveIndex;
            // A path withdrawn while walking (BegMove without a list) ends
            // here, on arrival, with the callback.
            if (targetList && size_t(moveIndex) < targetList->size()) chooseTarget();
            else OnMoveEnd();
            // The end callback may have placed the mover elsewhere, so the position is read again
            // before its cell is published.
            pos = t->position();
        }
    }
    // Runs while standing too, so a mover placed by other code also gets its cell refreshed.
    const Vector2 c = cell_.cellOf(pos);
    realPos = c;
    pos_x = int(c.x);
    pos_y = int(c.y);
}

engine::StringList CityMover::pathText() const {
    engine::StringList out;
    if (targetList)
        for (const auto& p : *targetList) out.push_back(CityFields::vector2Text(p));
    return out;
}

void CityMover::setPathText(engine::StringList v) {
    std::vector<Vector2> path;
    for (const auto& s : v) {
        Vector2 p;
        // One unreadable text drops the whole new path and leaves the current walk untouched,
        // since BegMove is reached only after every text has parsed.
        if (!CityFields::vector2FromText(s, p, "BegMove")) return;
        path.push_back(p);
    }
    BegMove(std::move(path));
}

void CityMover::resolveChildren(const engine::StringList& paths, std::vector<engine::Handle<engine::GameObject>>& out) {
    out.clear();
    for (const auto& path : paths) {
        engine::Transform* child = transform()->Find(path);
        if (!child) engine::Log::error(gameObject()->name() + ": no child \"" + path + "\" for a direction or turn");
        // A missing child still takes a slot, because the index decides the direction or turn
        // number; leaving it out would shift the later ones.
        out.push_back(child ? child->gameObject() : nullptr);
    }
}

static engine::StringList namesOf(const std::vector<engine::Handle<engine::GameObject>>& list) {
    engine::StringList out;
    // An empty slot yields an empty name, which keeps the indices aligned.
    for (const auto& go : list) out.push_back(go ? go->name() : std::string());
    return out;
}

engine::StringList CityMover::stateNames() const { return namesOf(stateList); }
void CityMover::setStateNames(engine::StringList v) { resolveChildren(v, stateList); }
engine::StringList CityMover::turnNames() const { return namesOf(turnList); }
void CityMover::setTurnNames(engine::StringList v) { resolveChildren(v, turnList); }

namespace {
// Any value of which other than 0 selects turnList.
std::vector<engine::Handle<engine::GameObject>>& listOf(CityMover* m, int which) {
    return which == 0 ? m->stateList : m->turnList;
}
}  // namespace

void CityMover::bindMembers(engine::ClassBinder<CityMover>& b) {
    const engine::ManagedType objects{"Engine.GameObject[]"};
    b.field("state", &CityMover::state)
        .doc("The direction the mover should face; a change turns it on the spot.")
        .field("turnTime", &CityMover::turnTime)
        .doc("Seconds a turn object is shown.")
        .field("moveSpeed", &CityMover::moveSpeed)
        .doc("Speed in world units per second.")
        .field("rangeSpeedArea", &CityMover::rangeSpeedArea)
        .doc("Half-width of the random spread of the speed.")
        .field("isMove", &CityMover::isMove)
        .doc("Whether the mover is walking a path.")
        .field("pos_x", &CityMover::pos_x)
        .doc("X of the cell the mover stands in.")
        .field("pos_y", &CityMover::pos_y)
        .doc("Y of the cell the mover stands in.")
        .field("realPos", &CityMover::realPos)
        .doc("The cell the mover stands in, as whole-number floats (refreshed every frame).")
        .bind()
        .method("OnMoveEnd", &CityMover::OnMoveEnd)
        .doc("Ends the path: clears it, stops and calls eOnMoveEnd.")
        // BegMove and eOnMoveEnd in their gameplay types: city/managed/CityMover.cs.
        .declared("BegMove", false, {"void"}, {engine::ManagedType{"System.Collections.Generic.List<Engine.Vector2>"}})
        .args("_list")
        .doc("Starts walking the path of cells _list; null logs an error and clears the path.")
        .declared("get_eOnMoveEnd", false, {"System.Action"}, {})
        .doc("Called when the mover reaches the end of its path.")
        .declared("set_eOnMoveEnd", false, {"void"}, {{"System.Action"}})
        .doc("Called when the mover reaches the end of its path.")
        .args("value")
        // The path as packed floats (x, y per cell), or none.
        .method(
            "__BegMove",
            +[](CityMover* m, const engine::Bytes& cells, bool none) {
                // Differs from empty cells: none logs and clears the path, while an empty list
                // ends at once with the callback.
                if (none) return m->BegMove(std::nullopt);
                // Each cell takes 8 bytes and an incomplete last one is dropped, so 20 bytes give
                // 2 cells.
                std::vector<engine::Vector2> list(cells.size() / (2 * sizeof(float)));
                for (size_t i = 0; i < list.size(); ++i) {
                    std::memcpy(&list[i].x, cells.data() + 8 * i, sizeof(float));
                    std::memcpy(&list[i].y, cells.data() + 8 * i + 4, sizeof(float));
                }
                m->BegMove(std::move(list));
            })
        .args("cells", "none")
        .bind()
        // Scene data names the direction and turn objects by their child paths;
        // gameplay code sees GameObject[] (city/managed/CityMover.cs).
        .property("stateList", &CityMover::stateNames, &CityMover::setStateNames)
        .doc("The direction objects: element i shows direction i + 1.")
        .handWritten()
        .property("turnList", &CityMover::turnNames, &CityMover::setTurnNames)
        .doc("The turn objects: element j shows turn state j + 1.")
        .handWritten()
        .declared("get_stateList", false, objects, {})
        .doc("The direction objects: element i shows direction i + 1 (a copy).")
        .declared("set_stateList", false, {"void"}, {objects})
        .doc("Replaces the direction objects; null empties the list.")
        .args("value")
        .declared("get_turnList", false, objects, {})
        .doc("The turn objects: element j shows turn state j + 1 (a copy).")
        .declared("set_turnList", false, {"void"}, {objects})
        .doc("Replaces the turn objects; null empties the list.")
        .args("value")
        // The pieces of the two lists: 0 stateList, 1 turnList.
        .method(
            "__ListCount", +[](CityMover* m, int which) { return int(listOf(m, which).size()); })
        .args("which")
        .bind()
        .method(
            "__ListItem",
            +[](CityMover* m, int which, int index) -> engine::GameObject* {
                auto& list = listOf(m, which);
                return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
            })
        .args("which", "index")
        .bind()
        .method(
            "__ResizeList",
            +[](CityMover* m, int which, int count) { listOf(m, which).assign(size_t(std::max(count, 0)), {}); })
        .args("which", "count")
        .bind()
        .method(
            "__SetListItem",
            +[](CityMover* m, int which, int index, engine::GameObject* go) {
                auto& list = listOf(m, which);
                // Writes only to slots that exist, so __ResizeList must set the length first; that
                // call also empties the slots already there.
                if (index >= 0 && size_t(index) < list.size())
                    list[size_t(index)] = engine::Handle<engine::GameObject>(go);
            })
        .args("which", "index", "go")
        .bind()
        // Scene data and scripts give the path as "x,y" texts; setting it starts the walk.
        .property("path", &CityMover::pathText, &CityMover::setPathText)
        .doc("The path as \"x,y\" texts (scene data); setting it starts the walk.");
}

NH_REGISTER_CLASS(CityMover, "CityMover", engine::Behaviour);
