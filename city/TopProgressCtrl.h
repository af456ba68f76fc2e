// One building's bar record: its stocks, its widget and the fill-up and
// blink animation of its bars.
#pragma once

#include "city/ResData.h"
#include "city/TopProcess.h"
#include "engine/core/Handle.h"

class TopProgressCtrl {
public:
    int resCount = 1;
    ResData data1;
    ResData data2;
    engine::Handle<TopProcess> ui;
    float time = 0;
    bool playProcessAinm = false;

    void Step(float dt);

    bool blinking1() const { return bShanshuo1; }
    bool blinking2() const { return bShanshuo2; }
    float blinkAlpha() const { return alpha; }

private:
    bool bShanshuo1 = false;
    bool bShanshuo2 = false;
    bool isAddAlpha = false;
    float alpha = 0;
};
