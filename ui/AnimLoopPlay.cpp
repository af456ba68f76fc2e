/*
 * Keeps a list of animators and replays them together on a shared clock. The list holds references
 * set through the binder, to which Start appends the animators found in the object's own active
 * hierarchy. Update advances the clock and calls Play once it passes the period, or at once when
 * the flag is set; Play clears both the flag and the clock.
 */
#include "ui/AnimLoopPlay.h"

#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/SceneData.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Random.h"
#include "engine/platform/Log.h"

using namespace engine;

void AnimLoopPlay::Start() {
    // A std::function because the lambda calls itself; an inactive object ends the descent, so
    // nothing below it is collected.
    std::function<void(GameObject*)> collect = [&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (Animator* a : go->GetComponents<Animator>()) animList.emplace_back(a);
        for (Transform* child : go->transform()->children()) collect(child->gameObject());
    };
    collect(gameObject());
    // With loopTime 10 and a draw of 7, the first restart comes about 3 seconds later.
    time = Random::Range(0.0f, loopTime);
}

// Hash 0 on the default layer restarts each animator's current state.
void AnimLoopPlay::Play() {
    bPlay = false;
    time = 0;
    for (auto& a : animList)
        if (a) a->PlayHash(0, -1, 0);
}

void AnimLoopPlay::Update() {
    if (bPlay) Play();
    if (time > loopTime) Play();
    time += Time::deltaTime();
}

void AnimLoopPlay::bindMembers(ClassBinder<AnimLoopPlay>& b) {
    b.field("loopTime", &AnimLoopPlay::loopTime).doc("Seconds between restarts.");
    b.field("bPlay", &AnimLoopPlay::bPlay).doc("Whether the animators are restarted.");
    // References to objects with an animator ([{"ref": "Canvas/Bird"}, ...]);
    // the animators under the own object are added before the first frame.
    b.custom(
        "animList",
        [](AnimLoopPlay* o) {
            nlohmann::json out = nlohmann::json::array();
            for (auto& a : o->animList)
                if (a) out.push_back({{"ref", a->transform()->path()}});
            return Variant(out.dump());
        },
        [](AnimLoopPlay* o, const Variant& v) {
            // Filled aside and moved in at the end, so a refused value leaves the current list as
            // it was.
            std::vector<Handle<Animator>> list;
            if (auto* empty = std::get_if<StringList>(&v); empty && empty->empty()) {
                o->animList.clear();
                return true;
            }
            auto* text = std::get_if<std::string>(&v);
            // Parsing without exceptions turns malformed text into a discarded value, which is not
            // an array and is refused below.
            const nlohmann::json doc = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
            if (!doc.is_array()) return false;
            for (auto& e : doc) {
                if (!e.is_object() || !e.contains("ref") || !e["ref"].is_string()) return false;
                const std::string path = e["ref"].get<std::string>();
                GameObject* go = resolveScenePath(path);
                Animator* a = go ? go->GetComponent<Animator>() : nullptr;
                if (!a) {
                    Log::warning("AnimLoopPlay: no animator on '" + path + "'");
                    continue;
                }
                list.emplace_back(a);
            }
            o->animList = std::move(list);
            return true;
        });
    b.sceneData();  // references and names for scene data
    b.method("Play", &AnimLoopPlay::Play).doc("Restarts the animators now.");
}

NH_REGISTER_CLASS(AnimLoopPlay, "AnimLoopPlay", engine::Behaviour);
