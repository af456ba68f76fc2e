/*
 * Plays a ripple at the pointer: Play sets the start scale, places the object and makes the image
 * white, and Update then eases scale and colour towards the end state. Update polls mouse button 0
 * itself, so a new press restarts a running ripple.
 */
#include "ui/ClickEffect.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"

using namespace engine;

void ClickEffect::Start() {
    rectTs = rectTransformOf(gameObject());
    iamge = GetComponent<UIImage>();
}

void ClickEffect::Play() {
    isPlay = true;
    begV3 = {begScale, begScale, begScale};
    endV3 = {endScale, endScale, endScale};
    transform()->setLocalScale(begV3);
    const Vector2 p = Input::mousePosition();
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    // Maps pixels to a space 720 wide with the screen's aspect: on 1440 by 2560, the pointer at
    // (720, 1280) lands at (360, 640).
    if (rectTs && w > 0 && h > 0) rectTs->setAnchoredPosition({p.x / w * 720, p.y / h * (h / w * 720)});
    if (iamge) iamge->setColor(Color::white());
}

void ClickEffect::Update() {
    if (Input::GetMouseButtonDown(0)) Play();
    if (!isPlay) return;
    // A share of what remains, not a fixed step: speed 5 and a 0.02 second frame cover a tenth.
    // The cap at 1 keeps a long frame from overshooting.
    const float k = std::clamp(speed * Time::deltaTime(), 0.0f, 1.0f);
    const Vector3 s = transform()->localScale();
    transform()->setLocalScale(s + (endV3 - s) * k);
    if (iamge) iamge->setColor(Color::Lerp(iamge->color(), {1, 1, 1, 0}, k));
}

void ClickEffect::bindMembers(ClassBinder<ClickEffect>& b) {
    b.field("isPlay", &ClickEffect::isPlay).doc("Whether the ripple is running.");
    b.field("begScale", &ClickEffect::begScale).doc("The ripple's scale at the start.");
    b.field("endScale", &ClickEffect::endScale).doc("The ripple's scale at the end.");
    b.field("speed", &ClickEffect::speed).doc("Interpolation rate per second.");
}

NH_REGISTER_CLASS(ClickEffect, "ClickEffect", engine::Behaviour);
