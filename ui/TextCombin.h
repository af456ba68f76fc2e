// Gathers every UI text under a target object and re-parents them under its
// own object, which then follows the target's local position at depth -1
// (so the texts draw in one batch above the target's images).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Transform.h"
#include "engine/ui/Text.h"

class TextCombin : public engine::Behaviour {
public:
    engine::Handle<engine::Transform> targetTs;

    // Gathers the texts 0.1 s later (by the delayed call "DoReset").
    void ResetTexts();
    const std::vector<engine::Text*>& texts() const { return tList; }

    void LateUpdate() override;

    static void bindMembers(engine::ClassBinder<TextCombin>& b);

private:
    void DoReset();
    std::vector<engine::Text*> tList;
};
