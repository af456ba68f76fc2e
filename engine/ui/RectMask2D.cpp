/*
 * Gives the mask's clip rectangle as the world bounds of its object's RectTransform.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/ui/RectTransform.h"

namespace engine {

Rect RectMask2D::screenRect() const { return rectTransformOf(gameObject())->worldBounds(); }

NH_REGISTER_CLASS(RectMask2D, "Engine.UI.RectMask2D", Behaviour);

}  // namespace engine
