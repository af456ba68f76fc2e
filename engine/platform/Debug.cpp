// Engine.Debug of gameplay code: the engine log. Kept apart from Log.cpp so
// the log builds without the class registry (the fuzz targets take it alone).
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"

namespace engine {
namespace {
struct DebugMembers {
    static void bindMembers(ClassBinder<DebugMembers>& b) {
        b.staticMethod("Log", &Log::info).args("text").bind();
        b.staticMethod("LogWarning", &Log::warning).args("text").bind();
        b.staticMethod("LogError", &Log::error).args("text").bind();
    }
};
}  // namespace

NH_REGISTER_CLASS(DebugMembers, "Engine.Debug", void);

}  // namespace engine
