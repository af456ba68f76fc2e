// The general utilities of Util: conversions, random numbers, names and
// scene-graph lookups, clean-up and Base64.
#include "startup/Util.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <typeinfo>

#include "engine/codec/Base64.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Log.h"
#include "engine/reflect/ClassDB.h"

namespace GameWork {

namespace {

std::mt19937& randomSource() {
    static std::mt19937 source(20200711u);
    return source;
}

// Banker's rounding to an integer of the target range, as the standard
// conversions do; none when the value does not fit or does not parse.
template <class I>
std::optional<I> toInteger(const engine::Variant& o) {
    if (std::holds_alternative<std::monostate>(o)) return I{0};
    if (const bool* b = std::get_if<bool>(&o)) return I(*b ? 1 : 0);
    if (const int64_t* i = std::get_if<int64_t>(&o)) {
        if (*i < std::numeric_limits<I>::min() || *i > std::numeric_limits<I>::max()) return std::nullopt;
        return static_cast<I>(*i);
    }
    if (const double* d = std::get_if<double>(&o)) {
        if (!std::isfinite(*d)) return std::nullopt;
        const double r = std::nearbyint(*d);  // default rounding mode: ties to even
        if (r < static_cast<double>(std::numeric_limits<I>::min()) ||
            r >= -static_cast<double>(std::numeric_limits<I>::min()))
            return std::nullopt;
        return static_cast<I>(r);
    }
    if (const std::string* s = std::get_if<std::string>(&o)) {
        const size_t first = s->find_first_not_of(" \t\r\n");
        const size_t last = s->find_last_not_of(" \t\r\n");
        if (first == std::string::npos) return std::nullopt;
        const char* begin = s->data() + first + ((*s)[first] == '+' ? 1 : 0);
        const char* end = s->data() + last + 1;
        I value{};
        auto [ptr, ec] = std::from_chars(begin, end, value);
        if (ec != std::errc() || ptr != end) return std::nullopt;
        return value;
    }
    return std::nullopt;
}

std::string describeValue(const engine::Variant& o) {
    if (const std::string* s = std::get_if<std::string>(&o)) return "\"" + s->substr(0, 64) + "\"";
    if (const int64_t* i = std::get_if<int64_t>(&o)) return std::to_string(*i);
    if (const double* d = std::get_if<double>(&o)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    return "a value of another kind";
}

template <class I>
I convertOrZero(const engine::Variant& o, const char* what) {
    if (auto v = toInteger<I>(o)) return *v;
    engine::Log::error(std::string("Util.") + what + ": " + describeValue(o) + " is not an integer in range; using 0");
    return 0;
}

}  // namespace

int32_t Util::Int(const engine::Variant& o) { return convertOrZero<int32_t>(o, "Int"); }

int64_t Util::Long(const engine::Variant& o) { return convertOrZero<int64_t>(o, "Long"); }

float Util::Float(const engine::Variant& o) {
    double value = 0;
    if (const double* d = std::get_if<double>(&o)) value = *d;
    else if (const int64_t* i = std::get_if<int64_t>(&o)) value = static_cast<double>(*i);
    else if (const bool* b = std::get_if<bool>(&o)) value = *b ? 1 : 0;
    else if (const std::string* s = std::get_if<std::string>(&o)) {
        const char* end = s->data() + s->size();
        auto [ptr, ec] = std::from_chars(s->data(), end, value);
        if (ec != std::errc() || ptr != end) {
            engine::Log::error("Util.Float: " + describeValue(o) + " is not a number; using 0");
            return 0;
        }
    } else if (!std::holds_alternative<std::monostate>(o)) {
        engine::Log::error("Util.Float: " + describeValue(o) + " is not a number; using 0");
        return 0;
    }
    const double single = static_cast<float>(value);
    return static_cast<float>(std::nearbyint(single * 100.0) / 100.0);
}

int Util::Random(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(randomSource());
}

float Util::Random(float min, float max) {
    if (max <= min) return min;
    // Closed range: a uniform pick over the representable steps, both ends included.
    const double t = static_cast<double>(randomSource()()) / std::mt19937::max();
    return static_cast<float>(min + (static_cast<double>(max) - min) * t);
}

void Util::SetRandomSeed(uint32_t seed) { randomSource().seed(seed); }

std::string Util::Uid(const std::string& uid) {
    const size_t at = uid.rfind('_');
    return at == std::string::npos ? uid : uid.substr(at + 1);
}

engine::GameObject* Util::Child(engine::GameObject* go, const std::string& subnode) {
    return go ? Child(go->transform(), subnode) : nullptr;
}

engine::GameObject* Util::Child(engine::Transform* go, const std::string& subnode) {
    engine::Transform* found = TsFind(go, subnode);
    return found ? found->gameObject() : nullptr;
}

engine::GameObject* Util::Peer(engine::GameObject* go, const std::string& subnode) {
    return go ? Peer(go->transform(), subnode) : nullptr;
}

engine::GameObject* Util::Peer(engine::Transform* go, const std::string& subnode) {
    if (IsNull(go)) return nullptr;
    return Child(go->parent(), subnode);
}

engine::Transform* Util::TsFind(engine::Transform* ts, const std::string& str) {
    if (IsNull(ts)) return nullptr;
    return ts->Find(str);
}

bool Util::IsNull(const engine::Object* obj) { return obj == nullptr || obj->isDestroyed(); }

bool Util::IsType(const engine::Object* obj, const std::string& type) {
    if (obj == nullptr) return false;
    std::string name;
    if (const engine::ClassInfo* info = engine::ClassDB::of(typeid(*obj))) name = info->name;
    const size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(dot + 1)) == type;
}

void Util::ClearChild(engine::GameObject* go) {
    if (IsNull(go)) return;
    engine::Transform* t = go->transform();
    for (int i = t->childCount() - 1; i >= 0; --i) engine::Engine::current().destroy(t->GetChild(i)->gameObject(), 0);
}

std::string Util::Base64Encode(const std::string& str) { return engine::base64Encode(str); }

std::string Util::Base64Decode(const std::string& str) {
    if (auto decoded = engine::base64Decode(str)) return *decoded;
    engine::Log::error("数据解析错误");
    return "";
}

}  // namespace GameWork
