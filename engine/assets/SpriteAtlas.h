// A sprite atlas: sprites packed into shared page textures, known by a tag.
// Sprites elsewhere may name the tag and be bound to the atlas late (see
// SpriteAtlasManager).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Sprite.h"

namespace engine {

class SpriteAtlas : public Asset {
public:
    static constexpr const char* kAssetType = "SpriteAtlas";
    const char* assetType() const override { return kAssetType; }

    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    int spriteCount() const { return static_cast<int>(sprites_.size()); }
    // The packed sprite of that name, or none.
    SpritePtr GetSprite(const std::string& name) const;
    // Every packed sprite, in packing order.
    const std::vector<SpritePtr>& GetSprites() const { return sprites_; }
    void addSprite(SpritePtr sprite) { sprites_.push_back(std::move(sprite)); }
    // Whether a late-bound sprite of that name can be bound to this atlas.
    bool CanBindTo(const Sprite& sprite) const {
        return sprite.atlasTag == tag_ && GetSprite(sprite.name()) != nullptr;
    }

protected:
    void onDestroy() override { sprites_.clear(); }

private:
    std::string tag_;
    std::vector<SpritePtr> sprites_;
};

using SpriteAtlasPtr = std::shared_ptr<SpriteAtlas>;

}  // namespace engine
