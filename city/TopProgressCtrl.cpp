#include "city/TopProgressCtrl.h"

using engine::Color;
using engine::UIImage;

namespace {
// A low bar (under a tenth, not empty) is held at a tenth and blinks.
float shown(float p, bool& low, UIImage* img) {
    if (p > 0.001f && p < 0.1f) {
        low = true;
        p = 0.1f;
    } else {
        if (img) img->setColor(Color::white());
        low = false;
    }
    if (img) img->setFillAmount(p);
    return p;
}
}  // namespace

void TopProgressCtrl::Step(float dt) {
    time += dt;
    const float p1 = data1.Level(time);
    UIImage* v0 = ui ? ui->value(0) : nullptr;
    UIImage* v1 = ui ? ui->value(1) : nullptr;
    if (playProcessAinm) {
        if (v0) v0->setFillAmount(v0->fillAmount() + dt);
        if (resCount == 2 && v1) v1->setFillAmount(v1->fillAmount() + dt);
        if (!v0 || v0->fillAmount() >= p1 - 0.05f) playProcessAinm = false;
        return;
    }
    shown(p1, bShanshuo1, v0);
    if (resCount == 2) shown(data2.Level(time), bShanshuo2, v1);
    else bShanshuo2 = false;
    // The second bar blinks along with the first only: one opacity clock,
    // advanced while bar 1 is low.
    if (bShanshuo1) {
        alpha += dt * (isAddAlpha ? 1.2f : -1.2f);
        if (alpha > 0.98f) isAddAlpha = false;
        else if (alpha < 0.3f) isAddAlpha = true;
        if (v0) v0->setColor({1, 1, 1, alpha});
        if (bShanshuo2 && v1) v1->setColor({1, 1, 1, alpha});
    }
}
