/*
 * Doubles the wait per failure: failures 1 to 4 give 0, 1, 2 and 4 s.
 */
#include "startup/RetryPacing.h"

#include <algorithm>

namespace GameWork {

float RetryPacing::Delay(int failures) {
    if (failures <= 1) return 0.0f;
    float delay = 1.0f;
    for (int i = 2; i < failures && delay < MaxDelay; ++i) delay *= 2.0f;
    return std::min(delay, MaxDelay);
}

}  // namespace GameWork
