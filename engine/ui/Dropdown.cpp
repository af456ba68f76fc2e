/*
 * Keeps the options and the chosen index, mirrors the choice into the caption, and builds the open
 * list on demand. Show creates one button per option; clicking one goes through setValue and then
 * Hide. list_ records whether the list is open. Code that edits options directly has to call
 * RefreshShownValue for the caption to follow.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

void Dropdown::setValue(int index) {
    // With three options, 7 becomes 2 and -1 becomes 0. The empty case is separate because clamp
    // needs an upper bound no lower than 0.
    const int clamped = options.empty() ? 0 : std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    const bool changed = clamped != value_;
    value_ = clamped;
    RefreshShownValue();
    // Comes last, so listeners already see the new value and caption. Setting the same index again
    // refreshes the caption without an event.
    if (changed) onValueChanged.Invoke(value_);
}

void Dropdown::AddOptions(const StringList& texts) {
    for (const auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

// Resets the index without raising onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // value_ can lie past the end after options is replaced by a shorter list, since
    // setOptionTexts keeps the index. The caption is then blank and its image off.
    const OptionData* shown = value_ < static_cast<int>(options.size()) ? &options[value_] : nullptr;
    if (Text* t = captionText.get()) t->text = shown ? shown->text : "";
    if (UIImage* i = captionImage.get()) {
        i->setSprite(shown ? shown->image : nullptr);
        // The image is switched off for an option without a sprite, as those from AddOptions are.
        i->setEnabled(shown && shown->image);
    }
}

StringList Dropdown::optionTexts() const {
    StringList out;
    for (const auto& o : options) out.push_back(o.text);
    return out;
}
void Dropdown::setOptionTexts(const StringList& texts) {
    options.clear();
    AddOptions(texts);
}

void Dropdown::Start() { RefreshShownValue(); }

bool Dropdown::isShown() const { return static_cast<bool>(list_); }

void Dropdown::Show() {
    if (list_ || !IsInteractable()) return;
    GameObject* list = GameObject::Create("Dropdown List");
    list->transform()->SetParent(transform(), false);
    // Anchored to the drop-down's bottom edge with the pivot at its own top, the list hangs below
    // at the same width. Three options of height 40 make it 120 high.
    RectTransform* lrt = rectTransformOf(list);
    lrt->setAnchorMin({0, 0});
    lrt->setAnchorMax({1, 0});
    lrt->setPivot({0.5f, 1});
    lrt->setSizeDelta({0, itemHeight * options.size()});
    lrt->setAnchoredPosition({0, 0});
    list->AddComponent<UIImage>()->setColor({1, 1, 1, 1});
    // Items copy the options as they are now; an open list does not follow later changes.
    for (size_t i = 0; i < options.size(); ++i) {
        GameObject* item = GameObject::Create("Item " + std::to_string(i) + ": " + options[i].text);
        item->transform()->SetParent(list->transform(), false);
        RectTransform* irt = rectTransformOf(item);
        irt->setAnchorMin({0, 1});
        irt->setAnchorMax({1, 1});
        irt->setPivot({0.5f, 1});
        irt->setSizeDelta({0, itemHeight});
        // Offsets run down from the list's top edge: at height 40, item 2 sits at -80.
        irt->setAnchoredPosition({0, -itemHeight * i});
        auto* bg = item->AddComponent<UIImage>();
        bg->setColor(static_cast<int>(i) == value_ ? Color{0.85f, 0.9f, 1, 1} : Color{1, 1, 1, 1});
        auto* button = item->AddComponent<Button>();
        const int index = static_cast<int>(i);
        // The listener holds a handle instead of this, so it can tell when the drop-down is gone
        // and do nothing.
        Handle<Dropdown> self(this);
        button->onClick.AddListener([self, index] {
            if (!self) return;
            self->setValue(index);
            self->Hide();
        });
        GameObject* label = GameObject::Create("Item Label");
        label->transform()->SetParent(item->transform(), false);
        RectTransform* trt = rectTransformOf(label);
        trt->setAnchorMin({0, 0});
        trt->setAnchorMax({1, 1});
        // With stretched anchors the size is relative to the parent, so the label is 20 units
        // narrower than its item.
        trt->setSizeDelta({-20, 0});
        auto* text = label->AddComponent<Text>();
        text->text = options[i].text;
        text->alignment = TextAnchor::MiddleLeft;
        if (Text* caption = captionText.get()) text->fontSize = caption->fontSize;
        // Keeps the label from catching the pointer, so the click lands on the item's image behind
        // it.
        text->raycastTarget = false;
    }
    list_ = list;
}

void Dropdown::Hide() {
    if (GameObject* list = list_.get()) Destroy(list);
    // Cleared at once, so isShown is false and Show can build a new list straight away. Calling
    // Hide with no open list does nothing.
    list_ = nullptr;
}

void Dropdown::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    // Clicks on the open list reach the item buttons first; a click on the
    // drop-down itself toggles the list.
    if (isShown()) Hide();
    else Show();
}

void Dropdown::bindMembers(ClassBinder<Dropdown>& b) {
    b.property("value", &Dropdown::value, &Dropdown::setValue).doc("The index of the chosen option.");
    // This property carries texts alone; setting it replaces the options and drops their sprites.
    b.property("options", &Dropdown::optionTexts, &Dropdown::setOptionTexts).doc("The options' texts.");
    b.field("captionText", &Dropdown::captionText).doc("The text that shows the chosen option.");
    b.field("captionImage", &Dropdown::captionImage).doc("The image that shows the chosen option.");
    b.field("itemHeight", &Dropdown::itemHeight).doc("Height of one option in the open list.");
    b.method("AddOptions", &Dropdown::AddOptions).doc("Adds options with these texts.").args("texts");
    b.method("ClearOptions", &Dropdown::ClearOptions).doc("Removes every option.");
    b.method("RefreshShownValue", &Dropdown::RefreshShownValue).doc("Shows the chosen option in the caption again.");
    b.method("Show", &Dropdown::Show).doc("Opens the list of options.");
    b.method("Hide", &Dropdown::Hide).doc("Closes the list of options.");
}

NH_REGISTER_CLASS(Dropdown, "Engine.UI.Dropdown", Selectable);

}  // namespace engine
