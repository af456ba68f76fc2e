// Scene-data bindings of the widget fields that hold vectors and colours:
// lists of numbers ([1.1, 1.1, 1.1]) or, for colours, "#RRGGBB[AA]" too.
#pragma once

#include <string>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/reflect/ClassDB.h"
#include "engine/ui/UIFields.h"

namespace widgets {

template <class T, size_t N, class V>
void bindFloats(engine::ClassBinder<T>& b, const std::string& name, V T::*member) {
    b.custom(
        name,
        [member](T* o) {
            return engine::Variant(engine::ui::toList(reinterpret_cast<const float*>(&(o->*member)), N));
        },
        [member](T* o, const engine::Variant& v) {
            float f[N];
            if (!engine::ui::parseNumbers(v, f, N)) return false;
            V value{};
            float* out = reinterpret_cast<float*>(&value);
            for (size_t i = 0; i < N; ++i) out[i] = f[i];
            o->*member = value;
            return true;
        });
    b.template typedAs<V>([member](T* o) { return o->*member; }, [member](T* o, V value) { o->*member = value; })
        .bind();
}

template <class T>
void bindVector2(engine::ClassBinder<T>& b, const std::string& name, engine::Vector2 T::*m) {
    bindFloats<T, 2>(b, name, m);
}
template <class T>
void bindVector3(engine::ClassBinder<T>& b, const std::string& name, engine::Vector3 T::*m) {
    bindFloats<T, 3>(b, name, m);
}
template <class T>
void bindColor(engine::ClassBinder<T>& b, const std::string& name, engine::Color T::*m) {
    engine::ui::bindColor(
        b, name, [m](T* o) { return o->*m; }, [m](T* o, engine::Color c) { o->*m = c; });
}

}  // namespace widgets
