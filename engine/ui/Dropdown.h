// A drop-down: options (text, optional sprite), the caption showing the
// selected one, and the selected index. A click opens a list of the options
// under the drop-down (one button per option, built in code); choosing one
// sets the value and closes the list.
#pragma once

#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Text;
class UIImage;

class Dropdown : public Selectable, public IPointerClickHandler {
public:
    struct OptionData {
        std::string text;
        SpritePtr image;
    };
    std::vector<OptionData> options;
    Handle<Text> captionText;
    Handle<UIImage> captionImage;
    UIEvent<int> onValueChanged;
    float itemHeight = 40;

    int value() const { return value_; }
    // Clamped to the options; an empty list keeps 0.
    void setValue(int index);
    void AddOptions(const StringList& texts);
    void ClearOptions();
    void RefreshShownValue();
    StringList optionTexts() const;
    void setOptionTexts(const StringList& texts);

    void Show();
    void Hide();
    bool isShown() const;
    void OnPointerClick(PointerEventData& e) override;

    static void bindMembers(ClassBinder<Dropdown>& b);

protected:
    void Start() override;

private:
    int value_ = 0;
    Handle<GameObject> list_;
};

}  // namespace engine
