/*
 * Holds the typed text and keeps the shown text and placeholder in step with it. AppendText edits
 * a copy and hands it to setText, which applies the limit and reports only real changes. Typing
 * needs the focus that a click gives; Submit ends it.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Text.h"

namespace engine {

namespace {
// Counts every byte but UTF-8 continuation bytes (10xxxxxx): "é", stored as C3 A9, counts as 1.
size_t codePoints(const std::string& s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}
// Drops continuation bytes up to and including the lead byte, so no partial character is left.
void popCodePoint(std::string& s) {
    while (!s.empty()) {
        const unsigned char c = s.back();
        s.pop_back();
        if ((c & 0xC0) != 0x80) break;
    }
}
}  // namespace

void InputField::setText(const std::string& t) {
    std::string v = t;
    while (characterLimit > 0 && codePoints(v) > static_cast<size_t>(characterLimit)) popCodePoint(v);
    // Compared after trimming: with a limit of 3, setting "abcd" over "abc" calls no listener.
    if (v == text_) return;
    text_ = std::move(v);
    show();
    onValueChanged.Invoke(text_);
}

void InputField::show() {
    if (Text* t = textComponent.get()) t->text = text_;
    if (Graphic* p = placeholder.get()) p->setEnabled(text_.empty());
}

void InputField::Start() { show(); }

void InputField::ActivateInputField() {
    if (IsInteractable()) focused_ = true;
}
void InputField::DeactivateInputField() { focused_ = false; }

void InputField::AppendText(const std::string& typed) {
    if (!focused_) return;
    std::string next = text_;
    for (char c : typed) {
        if (c == '\b') popCodePoint(next);
        else if ((c == '\n' || c == '\r') && lineType == LineType::SingleLine) {
            // Stores what came before the break first, so onValueChanged precedes onEndEdit;
            // anything typed after the break is dropped.
            setText(next);
            Submit();
            return;
        } else next.push_back(c);
    }
    // The limit applies to the end result: at limit 2, "c\b" typed after "ab" leaves "ab".
    setText(next);
}

void InputField::Submit() {
    // Cleared first, so an onEndEdit listener can activate the field again.
    focused_ = false;
    onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::bindMembers(ClassBinder<InputField>& b) {
    b.property("text", &InputField::text, &InputField::setText).doc("The text typed.").bind();
    b.field("textComponent", &InputField::textComponent).doc("The text that shows what is typed.").bind();
    b.field("placeholder", &InputField::placeholder).doc("The graphic shown while the field is empty.").bind();
    b.field("characterLimit", &InputField::characterLimit).doc("Most characters the field takes; 0 no limit.").bind();
    b.field("lineType", &InputField::lineType).doc("Single line, multi-line submit or multi-line newline.");
    b.property("isFocused", &InputField::isFocused, nullptr).doc("Whether the field has the keyboard.").bind();
    b.method("ActivateInputField", &InputField::ActivateInputField).doc("Gives the field the keyboard.").bind();
    b.method("DeactivateInputField", &InputField::DeactivateInputField)
        .doc("Takes the keyboard from the field.")
        .bind();
}

NH_REGISTER_CLASS(InputField, "Engine.UI.InputField", Selectable);

}  // namespace engine
