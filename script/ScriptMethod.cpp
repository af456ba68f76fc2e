/*
 * Reads a managed method's name, parameter count and origin from its metadata once, at
 * construction; the declaring type and the unmanaged thunk are asked of the runtime at each call.
 */
#include "script/ScriptMethod.h"

#include "script/detail/MonoState.h"

namespace script {

ScriptMethod::ScriptMethod(std::shared_ptr<DomainState> domain, void* method)
    : domain_(std::move(domain)), method_(method) {
    auto* m = static_cast<MonoMethod*>(method);
    name_ = mono_method_get_name(m);
    MonoMethodSignature* sig = mono_method_signature(m);
    paramCount_ = static_cast<int>(mono_signature_get_param_count(sig));
    isStatic_ = !mono_signature_is_instance(sig);
    MonoImage* img = mono_class_get_image(mono_method_get_class(m));
    // Neither the runtime library nor the API image counts as script; with a null domain only the
    // runtime library is ruled out.
    isScript_ = img != runtime::corlib() && (!domain_ || img != domain_->apiImage);
}

void* ScriptMethod::UnmanagedThunk() const {
    return mono_method_get_unmanaged_thunk(static_cast<MonoMethod*>(method_));
}

std::string ScriptMethod::DeclaringType() const {
    MonoClass* k = mono_method_get_class(static_cast<MonoMethod*>(method_));
    std::string ns = mono_class_get_namespace(k);
    return ns.empty() ? mono_class_get_name(k) : ns + "." + mono_class_get_name(k);
}

}  // namespace script
