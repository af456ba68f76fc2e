/*
 * Registers a small adapter under the name "NotiConst" whose static getters return the constants
 * as strings, so that reflection can reach values that are plain compile-time constants in C++.
 */
#include "startup/NotiConst.h"

#include "engine/reflect/ClassDB.h"

namespace {
// The constants for the script domain's reflection path.
struct NotiConstBinding {
    static std::string download() { return NotiConst::UPDATE_DOWNLOAD; }
    static std::string progress() { return NotiConst::UPDATE_PROGRESS; }
    static std::string error() { return NotiConst::UPDATE_ERROR; }
    static std::string loadImg() { return NotiConst::LOAD_IMG; }
    static void bindMembers(engine::ClassBinder<NotiConstBinding>& b) {
        // The bound names and the quoted values in the docs are written by hand; update them when
        // a constant changes.
        b.staticMethod("get_UPDATE_DOWNLOAD", &download).doc("The name of a download request (\"UpdateDownload\").");
        b.staticMethod("get_UPDATE_PROGRESS", &progress)
            .doc("The name of a progress notice (\"UpdateProgress\"); never sent.");
        b.staticMethod("get_UPDATE_ERROR", &error).doc("The name of a failed download's notice (\"UPDATE_ERROR\").");
        b.staticMethod("get_LOAD_IMG", &loadImg)
            .doc("The name of an image load (\"LOAD_IMG\"); not used by the shell.");
    }
};
}  // namespace

NH_REGISTER_CLASS(NotiConstBinding, "NotiConst", void);
