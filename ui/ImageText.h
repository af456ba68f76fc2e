// A string drawn as a row of sprite glyphs: one child UI image per
// character, laid out left to right at `charWidth`, the sprite picked from
// the glyph table. Slots are reused and never destroyed; the unused ones
// are disabled. The script domain binds `text`, `charWidth` and `_text`.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Component.h"
#include "engine/ui/UIImage.h"

class ImageText : public engine::Behaviour {
public:
    struct MapItem {
        char16_t key = 0;
        engine::SpritePtr sprite;
    };

    ImageText();

    float charWidth = 2;
    std::string _text;  // UTF-8; its length counts UTF-16 code units
    bool bRefresh = false;

    const std::string& text() const { return _text; }
    // Stores the value trimmed of white space and rebuilds at once.
    void setText(const std::string& value);

    // The glyph table (scene data gives it as "key" -> "bundle:asset" pairs).
    std::vector<MapItem>& mapList() { return MapList; }
    const std::vector<engine::UIImage*>& imageList() const { return ImageList; }

    void Awake() override;
    void Update() override;

    static void bindMembers(engine::ClassBinder<ImageText>& b);

private:
    void Refresh();
    engine::SpritePtr GetSprite(char16_t key) const;

    std::vector<MapItem> MapList;
    std::vector<engine::UIImage*> ImageList;
};
