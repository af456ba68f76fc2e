/*
 * Compares before assigning, so an equal colour returns false untouched.
 */
#include "ui/SetPropertyUtilityExt.h"

bool SetPropertyUtilityExt::SetColor(engine::Color32& current, engine::Color32 newValue) {
    if (current == newValue) return false;
    current = newValue;
    return true;
}
