/*
 * Registers static getters under the script name "NotiConst", so script code can read the same
 * strings that the C++ side compares.
 */
#include "startup/NotiConst.h"

#include "engine/reflect/ClassDB.h"

namespace {
// The constants for the script domain's reflection path.
struct NotiConstBinding {
    // The binder takes functions, not constants, so each constant gets a getter that returns it as
    // a new std::string.
    static std::string download() { return NotiConst::UPDATE_DOWNLOAD; }
    static std::string progress() { return NotiConst::UPDATE_PROGRESS; }
    static std::string error() { return NotiConst::UPDATE_ERROR; }
    static std::string loadImg() { return NotiConst::LOAD_IMG; }
    static void bindMembers(engine::ClassBinder<NotiConstBinding>& b) {
        b.staticMethod("get_UPDATE_DOWNLOAD", &download);
        b.staticMethod("get_UPDATE_PROGRESS", &progress);
        b.staticMethod("get_UPDATE_ERROR", &error);
        b.staticMethod("get_LOAD_IMG", &loadImg);
    }
};
}  // namespace

NH_REGISTER_CLASS(NotiConstBinding, "NotiConst", void);
