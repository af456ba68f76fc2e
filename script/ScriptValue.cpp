/*
 * Converts a held value to the kind the caller wants by trying the alternatives in turn; a kind
 * that does not fit gives the fallback, or empty text.
 */
#include "script/ScriptValue.h"

namespace script {

// Only bool and the integers are read: 1.0f gives the fallback, not true.
bool toBool(const Value& v, bool fallback) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int32_t>(&v)) return *i != 0;
    if (auto* l = std::get_if<int64_t>(&v)) return *l != 0;
    return fallback;
}

int64_t toInt(const Value& v, int64_t fallback) {
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* l = std::get_if<int64_t>(&v)) return *l;
    if (auto* b = std::get_if<bool>(&v)) return *b;
    // Truncates toward zero, so 2.9 gives 2 and -2.9 gives -2.
    if (auto* f = std::get_if<float>(&v)) return static_cast<int64_t>(*f);
    if (auto* d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
    return fallback;
}

// Unlike toInt, a bool gives the fallback here.
double toDouble(const Value& v, double fallback) {
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* d = std::get_if<double>(&v)) return *d;
    if (auto* i = std::get_if<int32_t>(&v)) return *i;
    if (auto* l = std::get_if<int64_t>(&v)) return static_cast<double>(*l);
    return fallback;
}

std::string toText(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    // Runs managed code, so a throwing override surfaces as ScriptException.
    if (auto* o = std::get_if<ScriptObject>(&v)) return o->ToString();
    if (auto* b = std::get_if<bool>(&v)) return *b ? "True" : "False";
    if (std::holds_alternative<int32_t>(v) || std::holds_alternative<int64_t>(v)) return std::to_string(toInt(v));
    // std::to_string prints six decimals: 0.5 becomes 0.500000.
    if (std::holds_alternative<float>(v) || std::holds_alternative<double>(v)) return std::to_string(toDouble(v));
    return {};
}

}  // namespace script
