// Where the player hears from: the mixer places its listener at this
// object's position and orientation each frame. One per scene is expected;
// with several the first enabled one wins, with none the listener stays at
// the origin facing +z.
#pragma once

#include "engine/core/Component.h"

namespace engine {

class AudioListener : public Behaviour {
public:
    // Overall output volume, 0..1, of the current engine's mixer.
    static float volume();
    static void setVolume(float volume);

    static void bindMembers(ClassBinder<AudioListener>& b);
};

}  // namespace engine
