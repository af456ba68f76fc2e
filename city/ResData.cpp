#include "city/ResData.h"

#include <algorithm>

float ResData::Level(float t) const {
    if (resMaxValue == 0) return 0;  // a report without a full value shows an empty bar
    return std::clamp((float(resValue) - t * costSpeed) / float(resMaxValue), 0.0f, 1.0f);
}
