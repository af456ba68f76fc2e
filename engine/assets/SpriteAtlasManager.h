// Late binding of sprites to atlases by tag. A sprite loaded with an atlas
// tag and no texture is bound as soon as an atlas with that tag is known;
// until then the engine raises an atlas request (tag, deliver) to its
// listeners, once per tag while the request is open. Main thread only; the
// state belongs to one engine run. Does not load anything itself: answering
// a request is the listener's job.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/assets/SpriteAtlas.h"

namespace engine {

class SpriteAtlasManager {
public:
    using Deliver = std::function<void(SpriteAtlasPtr)>;
    using RequestListener = std::function<void(const std::string& tag, const Deliver& deliver)>;

    // Subscribes to atlas requests; listeners stay for the run.
    static void AddAtlasRequestedListener(RequestListener listener);
    // Makes an atlas known and binds the sprites waiting for its tag.
    static void Register(const SpriteAtlasPtr& atlas);
    // Binds a sprite that names an atlas tag; raises a request when no atlas
    // of that tag is known yet. True when the sprite is bound on return.
    static bool Bind(const SpritePtr& sprite);
    // Copies the packed sprite's texture and placement into sprite.
    static bool BindTo(Sprite& sprite, const SpriteAtlas& atlas);
    static void Reset();
};

}  // namespace engine
