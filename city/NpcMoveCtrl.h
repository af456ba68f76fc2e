// A walker of the city view: a CityMover that also carries an effect object
// (a torch glow, a carried load) under the "effectOffect" anchor of the
// direction or turn object that is visible.
#pragma once

#include "city/CityMover.h"
#include "engine/render/SpriteRenderer.h"

class NpcMoveCtrl : public CityMover {
public:
    engine::Handle<engine::GameObject> effectObj;
    engine::Handle<engine::SpriteRenderer> lightRender;

    static void bindMembers(engine::ClassBinder<NpcMoveCtrl>& b);

protected:
    void OnShown(engine::GameObject* visible) override;
};
