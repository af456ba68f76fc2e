// A text input, one line or several: its text is shown through a Text
// child, a placeholder graphic shows while it is empty, a click focuses it.
// Typed characters arrive through AppendText (the platform keyboard or a
// test); a typed line break ends a one-line edit and is kept by a
// multi-line one; Submit ends the edit.
#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Text;

class InputField : public Selectable, public IPointerClickHandler {
public:
    enum class LineType { SingleLine, MultiLineNewline };
    LineType lineType = LineType::SingleLine;
    Handle<Text> textComponent;
    Handle<Graphic> placeholder;
    int characterLimit = 0;  // 0: no limit (counted in code points)
    UIEvent<std::string> onValueChanged;
    UIEvent<std::string> onEndEdit;

    const std::string& text() const { return text_; }
    void setText(const std::string& t);
    bool isFocused() const { return focused_; }
    void ActivateInputField();
    void DeactivateInputField();
    // Appends typed text to a focused field; backspace is "\b".
    void AppendText(const std::string& typed);
    void Submit();
    void OnPointerClick(PointerEventData& e) override;

    static void bindMembers(ClassBinder<InputField>& b);

protected:
    void Start() override;

private:
    void show();
    std::string text_;
    bool focused_ = false;
};

}  // namespace engine
