#include "hotfix/CLRBindingTestClass.h"

void CLRBindingTestClass::bindMembers(engine::ClassBinder<CLRBindingTestClass>& b) {
    b.constructible().bind();
    b.staticMethod("DoSomeTest", &CLRBindingTestClass::DoSomeTest)
        .doc("A test of direct calls: a + b.")
        .args("a", "b")
        .bind();
}

NH_REGISTER_CLASS(CLRBindingTestClass, "CLRBindingTestClass", engine::Object);
