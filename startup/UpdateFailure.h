// Why the last update attempt or version check failed, when the reason is
// not the network (a refused list entry, a bad signature, a list over its
// size limit): the terminal progress line shows it beside the tip, whose
// text stays as it is. Written on the main thread, read by the display.
#pragma once

#include <string>

namespace GameWork {

class UpdateFailure {
public:
    static void Set(const std::string& reason);
    static void Clear();
    static std::string Reason();
};

}  // namespace GameWork
