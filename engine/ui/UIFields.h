// Scene-data bindings of UI value types: vectors and colours arrive as lists
// of numbers ([0.5, 1]) or, for colours, as "#RRGGBB" / "#RRGGBBAA". SceneText
// parses them all; this adds the UI's exact counts and its getters' form
// (a list of number texts).
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/ClassDB.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

// Exactly `count` numbers.
bool parseNumbers(const Variant& v, float* out, size_t count);
std::optional<Color> parseColor(const Variant& v);
// "#RRGGBB" or "#RRGGBBAA" (also used by rich-text colour tags).
std::optional<Color> parseHexColor(const std::string& text);
StringList toList(const float* values, size_t count);

template <class T, class G, class S>
ClassBinder<T>& bindVector2(ClassBinder<T>& b, const std::string& name, G getter, S setter) {
    return b
        .custom(
            name,
            [getter](T* o) {
                Vector2 v = std::invoke(getter, o);
                float f[2] = {v.x, v.y};
                return Variant(toList(f, 2));
            },
            [setter](T* o, const Variant& v) {
                float f[2];
                if (!parseNumbers(v, f, 2)) return false;
                std::invoke(setter, o, Vector2{f[0], f[1]});
                return true;
            })
        .template typedAs<Vector2>(getter, setter);
}

template <class T, class G, class S>
ClassBinder<T>& bindColor(ClassBinder<T>& b, const std::string& name, G getter, S setter) {
    return b
        .custom(
            name,
            [getter](T* o) {
                Color c = std::invoke(getter, o);
                float f[4] = {c.r, c.g, c.b, c.a};
                return Variant(toList(f, 4));
            },
            [setter](T* o, const Variant& v) {
                auto c = parseColor(v);
                if (!c) return false;
                std::invoke(setter, o, *c);
                return true;
            })
        .template typedAs<Color>(getter, setter);
}

// An event field: scene data sets its persistent calls (see UIEvent.h);
// listeners added in code stay.
template <class T, class... A>
void bindEvent(ClassBinder<T>& b, const std::string& name, UIEvent<A...> T::*member) {
    b.custom(
        name, [member](T* o) { return persistentCallsToVariant((o->*member).persistent); },
        [member](T* o, const Variant& v) { return persistentCallsFromVariant(v, (o->*member).persistent); });
    b.sceneData();  // the persistent calls scene data wires; gameplay code adds listeners
}

}  // namespace engine::ui
