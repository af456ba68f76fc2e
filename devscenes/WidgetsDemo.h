// The widgets demo screen (scene "widgets"): draws its art at start (glyph
// digits, a flip-book, a ripple, faces, bubbles, sprites and a mesh for the
// world-drawn effects) and hands it to the widgets under its objects by name,
// fits the world camera to the canvas, then plays the gameplay code's part:
// it sets the counter, replays the one-shot effects, flies coins, blinks the
// lamps and counts the button's long presses (wired to OnLongpress in the
// scene data).
#pragma once

#include "engine/core/Component.h"

class WidgetsDemo : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    void OnLongpress();
    int longPresses() const { return longPresses_; }
    static void bindMembers(engine::ClassBinder<WidgetsDemo>& b);

    // World units per canvas unit of the world drawn under the canvas.
    static constexpr float kCanvasPerWorld = 5;

private:
    void spawnSparks();
    void flyCoin();
    int frame_ = 0;
    int longPresses_ = 0;
};
