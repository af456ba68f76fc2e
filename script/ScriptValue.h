// The values that cross between shell code and managed code. Arguments are
// converted to the managed parameter types (an int64 passed for an int
// parameter is narrowed, a bool for an object parameter is boxed, ...);
// results come back unboxed, reference results as ScriptObject.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "script/ScriptObject.h"

namespace engine {
class Object;
}

namespace script {

using Bytes = std::vector<uint8_t>;

// A shell object handed to managed code: it arrives as its managed wrapper.
struct NativeRef {
    engine::Object* object = nullptr;
};

using Value =
    std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string, Bytes, ScriptObject, NativeRef>;

inline bool isNone(const Value& v) {
    if (std::holds_alternative<std::monostate>(v)) return true;
    if (auto* o = std::get_if<ScriptObject>(&v)) return o->isNull();
    return false;
}

// Loose readers for results; the fallback when the value has another kind.
bool toBool(const Value& v, bool fallback = false);
int64_t toInt(const Value& v, int64_t fallback = 0);
double toDouble(const Value& v, double fallback = 0);
std::string toText(const Value& v);

}  // namespace script
