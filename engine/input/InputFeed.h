// The scripted input of a headless run: one event per line, each with the
// frame it belongs to, e.g.
//   30 touch 0 began 540 960
//   31 touch 0 moved 560 980
//   40 wheel -1
//   50 mouse down 0 100 200     (button, x, y)
//   51 mouse move 120 220
//   52 mouse up 0 120 220
// Blank lines and lines starting with '#' are skipped. Frames never go
// backwards; a finger must begin before it moves or ends. Positions are
// pixels with the origin at the bottom-left.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/input/InputState.h"

namespace engine {

struct InputEvent {
    enum class Kind { Touch, Wheel, MouseDown, MouseUp, MouseMove };
    int64_t frame = 0;
    Kind kind = Kind::MouseMove;
    int id = 0;  // finger id or mouse button
    TouchPhase phase = TouchPhase::Began;
    Vector2 position;
    float delta = 0;
};

class InputFeed {
public:
    // Parses the text; on the first bad line returns none and sets error to
    // "NAME:LINE: reason".
    static std::optional<InputFeed> parse(const std::string& text, const std::string& name, std::string& error);
    static std::optional<InputFeed> load(const std::string& path, std::string& error);

    // Applies the events of frame (and any earlier ones not yet applied).
    void apply(int64_t frame, InputState& state);
    const std::vector<InputEvent>& events() const { return events_; }
    bool finished() const { return next_ >= events_.size(); }

private:
    std::vector<InputEvent> events_;
    size_t next_ = 0;
};

}  // namespace engine
