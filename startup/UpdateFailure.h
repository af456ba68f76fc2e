// Why the last update attempt or version check failed, when the reason is
// not the network (a refused list entry, a bad signature, a list over its
// size limit): the terminal progress line shows it beside the tip, whose
// text stays as it is. Written on the main thread, read by the display.
#pragma once

#include <string>

namespace GameWork {

// What code and tests branch on; the reason is the text for people.
enum class UpdateFailureKind {
    None,
    ListTooLarge,    // a list over max_list_bytes
    Untrusted,       // a list or the version file whose signature does not verify
    ListRefused,     // a list's header or one of its entries refused
    CannotStore,     // a listed file cannot be placed or written on disk
    ExtractFailed,   // the package cannot be copied into the data folder
    VersionRefused,  // a line of the version file cannot be read
};

class UpdateFailure {
public:
    static void Set(UpdateFailureKind kind, const std::string& reason);
    static void Clear();
    static UpdateFailureKind Kind();
    static std::string Reason();
};

}  // namespace GameWork
