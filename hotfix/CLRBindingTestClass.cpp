#include "hotfix/CLRBindingTestClass.h"

void CLRBindingTestClass::bindMembers(engine::ClassBinder<CLRBindingTestClass>& b) {
    b.staticMethod("DoSomeTest", &CLRBindingTestClass::DoSomeTest);
}

NH_REGISTER_CLASS(CLRBindingTestClass, "CLRBindingTestClass", engine::Object);
