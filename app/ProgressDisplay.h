// The update screen's state for people watching the player: on a terminal
// one live line (bar, percent, speed text, tip text and, when the failure
// was not the network's, its reason) that the log scrolls above; otherwise a
// log line for each change of the progress value and each tip shown.
#pragma once

#include <string>

namespace player {

class ProgressDisplay {
public:
    // Hooks the display into the player's frame observers.
    static void Install();
    // The live line for a state (tests).
    static std::string Line(int percent, const std::string& speed, const std::string& tip, int barWidth = 30);
    static std::string Line(int percent, const std::string& speed, const std::string& tip, const std::string& reason,
                            int barWidth = 30);
};

}  // namespace player
