// Press feedback and long-press repeat for a button: a scale tween to
// `scaleSize` on press and back on release (unscaled time, so it works in a
// paused game), and `m_OnLongpress` every `interval` while held.
#pragma once

#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/math/Vector3.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/UIEvent.h"

class BtnScaleEffect : public engine::Behaviour,
                       public engine::IPointerDownHandler,
                       public engine::IPointerUpHandler,
                       public engine::IPointerEnterHandler,
                       public engine::IPointerExitHandler {
public:
    float time = 0.12f;
    engine::Vector3 scaleSize{1.1f, 1.1f, 1.1f};
    bool isPointDown = false;
    bool isPointEnter = false;
    engine::UIEvent<> m_OnLongpress;
    float interval = 0.1f;

    void OnPointerDown(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;
    void OnPointerEnter(engine::PointerEventData& e) override;
    void OnPointerExit(engine::PointerEventData& e) override;
    void Update() override;
    static void bindMembers(engine::ClassBinder<BtnScaleEffect>& b);

private:
    float lastInvokeTime = 0;
    engine::TweenHandle tweener;
};
