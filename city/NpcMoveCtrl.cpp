/*
 * Moves the effect object under the anchor of whichever object OnShown receives, so the effect
 * follows the visible one; without an effect it does nothing.
 */
#include "city/NpcMoveCtrl.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"

void NpcMoveCtrl::OnShown(engine::GameObject* visible) {
    if (!effectObj) return;
    engine::Transform* anchor = visible->transform()->Find("effectOffect");
    // A missing anchor only logs, leaving the effect under its previous parent.
    if (!anchor) {
        engine::Log::warning("NpcMoveCtrl: '" + visible->name() + "' has no child \"effectOffect\"");
        return;
    }
    // The parent comes first, because the zero position is relative to it.
    effectObj->transform()->SetParent(anchor, true);
    effectObj->transform()->setLocalPosition({0, 0, 0});
}

void NpcMoveCtrl::bindMembers(engine::ClassBinder<NpcMoveCtrl>& b) {
    b.field("effectObj", &NpcMoveCtrl::effectObj)
        .doc("Effect carried by the current direction or turn object.")
        .field("lightRender", &NpcMoveCtrl::lightRender)
        .doc("The character's light; held for other components, the mover does not use it.");
}

NH_REGISTER_CLASS(NpcMoveCtrl, "NpcMoveCtrl", CityMover);
