// How long to wait before asking again for something the server keeps
// refusing (the version file, one resource file): the first retry at once,
// then 1 s, doubling up to 30 s. A success starts the count over.
#pragma once

namespace GameWork {

class RetryPacing {
public:
    static constexpr float MaxDelay = 30.0f;
    // Seconds to wait before the retry that follows the n-th failure in a row (n >= 1).
    static float Delay(int failures);
};

}  // namespace GameWork
