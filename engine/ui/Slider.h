// A slider: a value kept within [minValue, maxValue].
#pragma once

#include "engine/core/Component.h"

namespace engine {

class Slider : public Behaviour {
public:
    float minValue = 0;
    float maxValue = 1;

    float value() const { return value_; }
    void setValue(float v);

    static void bindMembers(ClassBinder<Slider>& b);

private:
    float value_ = 0;
};

}  // namespace engine
