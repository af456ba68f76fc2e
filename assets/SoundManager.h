// Background music and sound effects.
#pragma once

#include "startup/SingletonBehaviour.h"

namespace GameWork {

class SoundManager : public SingletonBehaviour<SoundManager> {
public:
    static void bindMembers(engine::ClassBinder<SoundManager>& b);
};

}  // namespace GameWork
