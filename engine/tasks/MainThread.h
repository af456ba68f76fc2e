// Main-thread dispatch: worker and I/O threads post work here; the frame
// loop runs it on the main thread at the start of each frame.
#pragma once

#include <functional>

namespace engine {

class FrameBudget;

class MainThread {
public:
    static void post(std::function<void()> work);
    // Runs everything posted so far (and what that posts in turn, next frame).
    static size_t drain();
    // The same within the frame's budget (at least one piece of work); the
    // rest stays first in line for the next frame.
    static size_t drain(const FrameBudget& budget);
    static size_t pending();
    static void discardPending();

    static void adoptCurrentThread();
    static bool isCurrent();
    // Fails loudly in debug builds when scene objects are touched off the main thread.
    static void check(const char* what);
};

}  // namespace engine
