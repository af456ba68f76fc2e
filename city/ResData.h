// A stock as the gameplay code reported it: value, full value, use per second.
#pragma once

class ResData {
public:
    int resValue = 0;
    int resMaxValue = 0;
    float costSpeed = 0;

    // The bar's level t seconds after the report; an empty full value reads 0.
    float Level(float t) const;
};
