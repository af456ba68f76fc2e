/*
 * Joins sprites that name an atlas tag to the atlas carrying it, whichever comes first. Bind uses
 * a known atlas at once, or queues the sprite under its tag and asks the listeners; Register
 * records an atlas and works off that queue. Both share one static state, where a non-empty queue
 * means the tag's request is still open. A listener may deliver from inside its own call, so
 * Register can run in the middle of Bind.
 */
#include "engine/assets/SpriteAtlasManager.h"

#include <map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/Log.h"

namespace engine {

namespace {
// Atlases and sprites are held weakly, so being listed here keeps none of them alive; lock an
// entry before use.
struct State {
    std::vector<SpriteAtlasManager::RequestListener> listeners;
    std::map<std::string, std::weak_ptr<SpriteAtlas>> atlases;          // by tag
    std::map<std::string, std::vector<std::weak_ptr<Sprite>>> waiting;  // by tag
};
State& state() {
    static State s;
    return s;
}
const bool resetEachRun = (Engine::addRunResetHook([] { SpriteAtlasManager::Reset(); }), true);

// Treats an expired or destroyed atlas as unknown and drops its entry, so that Bind can ask for
// the tag again.
SpriteAtlasPtr knownAtlas(const std::string& tag) {
    auto it = state().atlases.find(tag);
    if (it == state().atlases.end()) return nullptr;
    auto atlas = it->second.lock();
    if (!atlas || atlas->isDestroyed()) {
        state().atlases.erase(it);
        return nullptr;
    }
    return atlas;
}
}  // namespace

void SpriteAtlasManager::AddAtlasRequestedListener(RequestListener listener) {
    if (listener) state().listeners.push_back(std::move(listener));
}

// Border, pivot and pixelsPerUnit stay the sprite's own. On failure the sprite is left unchanged.
bool SpriteAtlasManager::BindTo(Sprite& sprite, const SpriteAtlas& atlas) {
    SpritePtr packed = atlas.GetSprite(sprite.name());
    if (!packed || !packed->texture) return false;
    sprite.texture = packed->texture;
    sprite.rect = packed->rect;
    sprite.textureRect = packed->textureRect;
    sprite.padding = packed->padding;
    return true;
}

void SpriteAtlasManager::Register(const SpriteAtlasPtr& atlas) {
    if (!atlas || atlas->isDestroyed()) return;
    state().atlases[atlas->tag()] = atlas;
    auto it = state().waiting.find(atlas->tag());
    if (it == state().waiting.end()) return;
    // Taking the queue out of the map closes the request; a sprite that fails to bind below is not
    // queued again.
    auto sprites = std::move(it->second);
    state().waiting.erase(it);
    for (auto& weak : sprites) {
        auto sprite = weak.lock();
        if (sprite && !sprite->isDestroyed() && !BindTo(*sprite, *atlas))
            Log::warning("Sprite '" + sprite->name() + "' is not in the atlas '" + atlas->tag() + "'");
    }
}

bool SpriteAtlasManager::Bind(const SpritePtr& sprite) {
    if (!sprite || sprite->atlasTag.empty()) return false;
    const std::string tag = sprite->atlasTag;
    if (auto atlas = knownAtlas(tag)) {
        if (BindTo(*sprite, *atlas)) return true;
        Log::warning("Sprite '" + sprite->name() + "' is not in the atlas '" + tag + "'");
        return false;
    }
    auto& waiting = state().waiting[tag];
    waiting.push_back(sprite);
    if (waiting.size() > 1) return false;  // the request for this tag is already open
    // The sprite stays queued, so a later Register still binds it; further sprites of this tag
    // join the queue without a second warning.
    if (state().listeners.empty()) {
        Log::warning("Sprite '" + sprite->name() + "' waits for the atlas '" + tag +
                     "', but nothing answers atlas requests");
        return false;
    }
    // A listener may deliver at once (re-entering Register) or later.
    auto listeners = state().listeners;
    // Walks a copy, since a listener may add another one and so reallocate the original vector.
    for (auto& listener : listeners) {
        listener(tag, [tag](SpriteAtlasPtr atlas) {
            if (!atlas) {
                // Nothing came: the next sprite of this tag asks again.
                state().waiting.erase(tag);
                return;
            }
            Register(atlas);
            // Register has filed the atlas under its own tag. Dropping the queue of the requested
            // tag lets its next sprite ask again.
            if (atlas->tag() != tag) {
                Log::warning("Atlas request for '" + tag + "' was answered with the atlas '" + atlas->tag() + "'");
                state().waiting.erase(tag);
            }
        });
        if (knownAtlas(tag)) break;
    }
    return sprite->texture != nullptr;
}

void SpriteAtlasManager::Reset() { state() = State{}; }

}  // namespace engine
