/*
 * Parses the text of an input script into a list of events and replays them frame by frame. load
 * reads a file and passes it to parse, which checks every line before it returns a feed, so a bad
 * script delivers no events at all. apply then moves the next_ cursor forward through the list and
 * never back, which delivers each event once. It relies on the order that parse enforces: frames
 * never decrease.
 */
#include "engine/input/InputFeed.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace engine {

namespace {

bool number(const std::string& s, double& out) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        // stod throws when no number starts the text or the value is out of range; both count as a
        // refusal.
        out = std::stod(s, &used);
    } catch (...) {
        return false;
    }
    // stod stops at the first character it cannot use, so "12px" is caught by the length test. It
    // also accepts "inf" and "nan", which isfinite turns away.
    return used == s.size() && std::isfinite(out);
}

bool integer(const std::string& s, long long& out) {
    if (s.empty()) return false;
    size_t used = 0;
    try {
        out = std::stoll(s, &used);
    } catch (...) {
        return false;
    }
    // "3.5" is refused here, because stoll stops at the point after using one of three characters.
    return used == s.size();
}

std::optional<TouchPhase> phaseByName(const std::string& s) {
    if (s == "began") return TouchPhase::Began;
    if (s == "moved") return TouchPhase::Moved;
    if (s == "stationary") return TouchPhase::Stationary;
    if (s == "ended") return TouchPhase::Ended;
    if (s == "cancelled" || s == "canceled") return TouchPhase::Canceled;
    return std::nullopt;
}

}  // namespace

std::optional<InputFeed> InputFeed::parse(const std::string& text, const std::string& name, std::string& error) {
    InputFeed feed;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int64_t lastFrame = 0;
    // Fingers that have begun and not yet ended or been cancelled at the current line.
    std::set<int> fingersDown;
    // Fills error and returns nullopt, so `return fail(...)` leaves parse in one step. lineNo is
    // captured by reference and names the line being read.
    auto fail = [&](const std::string& why) {
        error = name + ":" + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // getline leaves the carriage return of a CRLF line ending in place.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        // Words read with >> are never empty, so w[0][0] exists. Only a '#' at the start of a line
        // makes a comment; after an event it would upset the word count.
        if (w.empty() || w[0][0] == '#') continue;

        long long frame = 0;
        if (!integer(w[0], frame) || frame < 1) return fail("frame number expected, got '" + w[0] + "'");
        // Equal frames are allowed, so several events can share one and keep their order in the
        // file.
        if (frame < lastFrame) return fail("frame " + w[0] + " comes after frame " + std::to_string(lastFrame));
        if (w.size() < 2) return fail("event expected after the frame number");
        InputEvent e;
        e.frame = frame;
        // Reads w[at] and w[at + 1] unchecked, so callers must test the word count first.
        auto position = [&](size_t at) -> bool {
            double x = 0, y = 0;
            if (!number(w[at], x) || !number(w[at + 1], y)) return false;
            e.position = {static_cast<float>(x), static_cast<float>(y)};
            return true;
        };
        const std::string& kind = w[1];
        if (kind == "touch") {
            long long finger = 0;
            if (w.size() != 6) return fail("touch needs: FRAME touch FINGER PHASE X Y");
            // The upper limit also keeps the later narrowing to int exact.
            if (!integer(w[2], finger) || finger < 0 || finger > 1000) return fail("bad finger id '" + w[2] + "'");
            auto phase = phaseByName(w[3]);
            if (!phase) return fail("unknown touch phase '" + w[3] + "' (began, moved, stationary, ended, cancelled)");
            if (!position(4)) return fail("touch position must be two numbers");
            const int id = static_cast<int>(finger);
            if (*phase == TouchPhase::Began) {
                // insert reports false when the finger is already down. Ending or cancelling
                // removes it below, so the same id may begin again later.
                if (!fingersDown.insert(id).second) return fail("finger " + w[2] + " began twice");
            } else if (!fingersDown.contains(id)) {
                return fail("finger " + w[2] + " " + w[3] + " before it began");
            } else if (*phase == TouchPhase::Ended || *phase == TouchPhase::Canceled) {
                fingersDown.erase(id);
            }
            e.kind = InputEvent::Kind::Touch;
            e.id = id;
            e.phase = *phase;
        } else if (kind == "wheel") {
            double d = 0;
            if (w.size() != 3 || !number(w[2], d)) return fail("wheel needs: FRAME wheel DELTA");
            e.kind = InputEvent::Kind::Wheel;
            e.delta = static_cast<float>(d);
        } else if (kind == "mouse") {
            if (w.size() < 3) return fail("mouse needs down, up or move");
            if (w[2] == "move") {
                // The count must stand left of ||, so that position() is not reached on a short
                // line.
                if (w.size() != 5 || !position(3)) return fail("mouse move needs: FRAME mouse move X Y");
                e.kind = InputEvent::Kind::MouseMove;
            } else if (w[2] == "down" || w[2] == "up") {
                long long button = 0;
                if (w.size() != 6) return fail("mouse " + w[2] + " needs: FRAME mouse " + w[2] + " BUTTON X Y");
                // Buttons are range-checked only; unlike touches, an up needs no earlier down.
                if (!integer(w[3], button) || button < 0 || button >= InputState::kButtons)
                    return fail("mouse button must be 0, 1 or 2");
                if (!position(4)) return fail("mouse position must be two numbers");
                e.kind = w[2] == "down" ? InputEvent::Kind::MouseDown : InputEvent::Kind::MouseUp;
                e.id = static_cast<int>(button);
            } else {
                return fail("unknown mouse event '" + w[2] + "' (down, up, move)");
            }
        } else {
            return fail("unknown event '" + kind + "' (touch, wheel, mouse)");
        }
        lastFrame = frame;
        feed.events_.push_back(e);
    }
    // Fingers still down at the end are accepted. Text without events gives a feed that is
    // finished from the start.
    return feed;
}

std::optional<InputFeed> InputFeed::load(const std::string& path, std::string& error) {
    // Binary mode hands line endings over unchanged; parse strips the carriage returns itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read input file " + path;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    // The path serves as the name in front of the line number in error messages.
    return parse(text.str(), path, error);
}

void InputFeed::apply(int64_t frame, InputState& state) {
    // Catches up on skipped frames: with events at 30, 31 and 40, apply(35) delivers the first two
    // and leaves next_ at 2. A second call with 35 delivers nothing.
    for (; next_ < events_.size() && events_[next_].frame <= frame; ++next_) {
        const InputEvent& e = events_[next_];
        switch (e.kind) {
            case InputEvent::Kind::Touch:
                state.touch(e.id, e.phase, e.position);
                break;
            case InputEvent::Kind::Wheel:
                state.wheel(e.delta);
                break;
            case InputEvent::Kind::MouseDown:
                state.mouseButton(e.id, true, e.position);
                break;
            case InputEvent::Kind::MouseUp:
                state.mouseButton(e.id, false, e.position);
                break;
            case InputEvent::Kind::MouseMove:
                state.mouseMove(e.position);
                break;
        }
    }
}

}  // namespace engine
