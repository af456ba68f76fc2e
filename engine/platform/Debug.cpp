// Engine.Debug of gameplay code: the engine log. Kept apart from Log.cpp so
// the log builds without the class registry (the fuzz targets take it alone).
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"

namespace engine {
namespace {
struct DebugMembers {
    static void info(const std::string& text) { Log::writeEntry({LogLevel::Info, text, 0, "gameplay", ""}); }
    static void warning(const std::string& text) { Log::writeEntry({LogLevel::Warning, text, 0, "gameplay", ""}); }
    static void error(const std::string& text) { Log::writeEntry({LogLevel::Error, text, 0, "gameplay", ""}); }

    static void bindMembers(ClassBinder<DebugMembers>& b) {
        b.staticMethod("Log", &DebugMembers::info).doc("Logs text as information.").args("text").bind();
        b.staticMethod("LogWarning", &DebugMembers::warning).doc("Logs text as a warning.").args("text").bind();
        b.staticMethod("LogError", &DebugMembers::error).doc("Logs text as an error.").args("text").bind();
    }
};
}  // namespace

NH_REGISTER_CLASS(DebugMembers, "Engine.Debug", void);

}  // namespace engine
