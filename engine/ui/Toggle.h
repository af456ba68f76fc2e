// A toggle: a click flips isOn; the check graphic shows while it is on.
#pragma once

#include <string>

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    Handle<Graphic> graphic;  // the check mark
    UIEvent<bool> onValueChanged;
    // Scene-data listener: a method taking the new state (or nothing) on the target.
    Handle<GameObject> target;
    std::string method;

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void OnPointerClick(PointerEventData& e) override;

    static void bindMembers(ClassBinder<Toggle>& b);

protected:
    void Start() override;

private:
    void showState();
    bool isOn_ = true;
};

}  // namespace engine
