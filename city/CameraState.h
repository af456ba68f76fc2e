// Modes of the city camera controller.
#pragma once

namespace GameWork {

enum class CameraState : int { None = 0, PlayStory = 1, OnBuilding = 2 };

}  // namespace GameWork
