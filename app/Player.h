// The headless player: loads the first scene and runs the frame loop,
// paced in real time at the target frame rate (or as fast as it can).
#pragma once

#include <functional>

#include "app/PlayerOptions.h"

namespace player {

class Player {
public:
    explicit Player(PlayerOptions options);
    // Runs until a stop condition; returns the process exit code.
    int run();

    // Called after every frame (progress display and the like).
    static void addFrameObserver(std::function<void()> observer);

private:
    PlayerOptions options_;
};

}  // namespace player
