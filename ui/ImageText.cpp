/*
 * Turns the text into a row of UIImage glyphs, one per UTF-16 unit. setText trims and rebuilds at
 * once, while setting bRefresh puts the work off to the next Update; both end in Refresh. Refresh
 * gathers the images already on this object and below it, creates the missing ones, disables them
 * all, then places and enables as many as the text needs, asking GetSprite for each picture.
 */
#include "ui/ImageText.h"

#include <functional>

#include "engine/codec/Utf8.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"
#include "ui/SceneSprites.h"
#include "ui/LocalPosition.h"

using namespace engine;

namespace {

bool isSpace(char32_t c) {
    return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Leading and trailing white space off a UTF-8 text (ASCII and the Unicode spaces above).
std::string trim(const std::string& s) {
    // A begin equal to s.size() means no visible character yet; end is the byte after the last
    // one. "  a b " gives 2 and 5, so inner spaces stay.
    size_t begin = s.size(), end = 0;
    for (size_t i = 0; i < s.size();) {
        const Utf8Char c = utf8At(s, i);
        if (!isSpace(c.codePoint)) {
            if (begin == s.size()) begin = i;
            end = i + c.length;
        }
        i += c.length;
    }
    return begin < end ? s.substr(begin, end - begin) : std::string();
}

}  // namespace

ImageText::ImageText() = default;

void ImageText::setText(const std::string& value) {
    _text = trim(value);
    Refresh();
}

void ImageText::Awake() { ImageList.clear(); }

void ImageText::Update() {
    if (bRefresh) Refresh();
}

void ImageText::Refresh() {
    bRefresh = false;
    ImageList.clear();
    std::function<void(GameObject*)> collect = [&](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (UIImage* image : go->GetComponents<UIImage>()) ImageList.push_back(image);
        for (Transform* child : go->transform()->children()) collect(child->gameObject());
    };
    collect(gameObject());

    const std::u16string text = utf8ToUtf16(_text);
    const size_t n = text.size();
    for (size_t i = ImageList.size(); i < n; ++i) {
        GameObject* go = GameObject::Create("Image_" + std::to_string(i));
        UIImage* image = go->AddComponent<UIImage>();
        go->transform()->SetParent(transform(), true);
        ImageList.push_back(image);
    }
    // Spare images are hidden by disabling the component and not the object, since collect skips
    // inactive objects and a longer text later would then create new ones.
    for (UIImage* image : ImageList) image->setEnabled(false);
    for (size_t i = 0; i < n; ++i) {
        UIImage* image = ImageList[i];
        RectTransform* rt = rectTransformOf(image->gameObject());
        Transform* t = image->transform();
        // With a charWidth of 30, three glyphs stand at x 0, 30 and 60.
        widgets::setLocalPosition(t, {charWidth * static_cast<float>(i), 0, 0});
        t->setLocalScale({1, 1, 1});
        t->setLocalRotation(Quaternion::identity());
        rt->setSizeDelta({1, 1});
        // A character without an entry in MapList gets a null sprite but still takes up its place
        // in the row.
        image->setSprite(GetSprite(text[i]));
        image->setEnabled(true);
    }
}

// The first entry with this key and a sprite wins; entries whose sprite is null are passed over,
// so a later duplicate can fill in.
SpritePtr ImageText::GetSprite(char16_t key) const {
    for (const MapItem& item : MapList)
        if (item.key == key && item.sprite) return item.sprite;
    return nullptr;
}

void ImageText::bindMembers(ClassBinder<ImageText>& b) {
    b.constructible().bind();
    b.field("charWidth", &ImageText::charWidth).doc("The advance of one glyph.").bind();
    b.field("_text", &ImageText::_text).doc("The text as stored; the property text also rebuilds the glyphs.").bind();
    b.field("bRefresh", &ImageText::bRefresh).doc("Set to rebuild the glyphs; cleared when done.");
    b.property("text", &ImageText::text, &ImageText::setText).doc("The text shown, one sprite per character.").bind();
    // Pairs of a one-character key and a sprite name: ["0", "digits:d0", "1", "digits:d1", ...].
    b.custom(
        "MapList",
        [](ImageText* o) {
            StringList out;
            for (auto& item : o->MapList) {
                std::string key;
                engine::utf8Append(key, item.key);
                out.push_back(key);
                out.push_back(item.sprite ? item.sprite->name() : "");
            }
            return Variant(out);
        },
        [](ImageText* o, const Variant& v) {
            auto* list = std::get_if<StringList>(&v);
            if (!list || list->size() % 2 != 0) return false;
            std::vector<MapItem> items;
            for (size_t i = 0; i < list->size(); i += 2) {
                const std::u16string key = utf8ToUtf16((*list)[i]);
                // A key must be exactly one UTF-16 unit, as GetSprite compares single units; an
                // empty key or a character that needs a surrogate pair refuses the whole list and
                // leaves MapList unchanged.
                if (key.size() != 1) return false;
                items.push_back({key[0], widgets::spriteFromName((*list)[i + 1])});
            }
            o->MapList = std::move(items);
            return true;
        });
    b.sceneData();  // references and names for scene data
}

NH_REGISTER_CLASS(ImageText, "ImageText", engine::Behaviour);
