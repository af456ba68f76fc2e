// A resource icon that flies towards a world point and destroys itself
// when it arrives.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class ResFlyAni : public engine::Behaviour {
public:
    // Id 7 starts from _curPos; other ids start where the icon already is.
    void Show(int _id, engine::Vector3 _curPos, engine::Vector3 _endPos);
    bool showing() const { return _isShow; }
    engine::Vector3 direction() const { return _dis; }

    void Update() override;
    static void bindMembers(engine::ClassBinder<ResFlyAni>& b);

private:
    engine::Vector3 _dis{0, 0, 0};
    engine::Vector3 _endPos{0, 0, 0};
    bool _isShow = false;
};
