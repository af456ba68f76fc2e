// Reasons of a disconnection.
#pragma once

namespace GameWork {

enum class DisType : int {
    Exception = 102,
    Disconnect = 103,
};

}  // namespace GameWork
