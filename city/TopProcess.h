// The bar widget above a building: resource icons and horizontally filled
// value images, bar i using icon i and value i.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/ui/UIImage.h"

class TopProcess : public engine::Behaviour {
public:
    std::vector<engine::Handle<engine::UIImage>> icons;
    std::vector<engine::Handle<engine::UIImage>> values;

    engine::UIImage* icon(size_t i) const { return i < icons.size() ? icons[i].get() : nullptr; }
    engine::UIImage* value(size_t i) const { return i < values.size() ? values[i].get() : nullptr; }

    engine::StringList iconNames() const;
    void setIconNames(engine::StringList v);
    engine::StringList valueNames() const;
    void setValueNames(engine::StringList v);

    static void bindMembers(engine::ClassBinder<TopProcess>& b);
};
