// Change-detecting setters for widget properties: store a value and tell
// whether it changed, so a setter marks a graphic dirty only on a change.
#pragma once

#include <memory>

#include "engine/math/Color.h"

class SetPropertyUtilityExt {
public:
    // 8-bit colours: equal when all four channels are.
    static bool SetColor(engine::Color32& current, engine::Color32 newValue);

    template <class T>
    static bool SetStruct(T& current, const T& newValue) {
        if (current == newValue) return false;
        current = newValue;
        return true;
    }

    // Reference types: equal when both are absent or the present one equals the new one.
    template <class T>
    static bool SetClass(std::shared_ptr<T>& current, const std::shared_ptr<T>& newValue) {
        if ((!current && !newValue) || (current && current == newValue)) return false;
        current = newValue;
        return true;
    }
    template <class T>
    static bool SetClass(T*& current, T* newValue) {
        if ((!current && !newValue) || (current && current == newValue)) return false;
        current = newValue;
        return true;
    }
};
