// A test type of the shell: gameplay code calls DoSomeTest through its
// generated binding to check that bindings are in place.
#pragma once

#include "engine/core/Object.h"
#include "engine/reflect/ClassDB.h"

class CLRBindingTestClass : public engine::Object {
public:
    static float DoSomeTest(int a, float b) { return static_cast<float>(a) + b; }

    static void bindMembers(engine::ClassBinder<CLRBindingTestClass>& b);
};
