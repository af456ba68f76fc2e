// Sizes a widget offers to a layout: minimum, preferred and flexible width
// and height, and a priority between several elements on one object.
#pragma once

namespace engine {

class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return 0; }
    virtual float preferredWidth() const { return 0; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return 0; }
    virtual float preferredHeight() const { return 0; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

}  // namespace engine
