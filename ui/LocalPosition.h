// Local positions of objects that may be laid out by a rect transform: the
// layout derives x and y from the anchored position, so a move of the local
// position is made through the anchored position to last. The same holds for
// a move in world space.
#pragma once

#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace widgets {

void setLocalPosition(engine::Transform* t, engine::Vector3 p);
void setPosition(engine::Transform* t, engine::Vector3 world);

}  // namespace widgets
