/*
 * Calls script methods by table index; the table is built on the first call and then kept, because
 * its entries cache the handles.
 */
#include "hotfix/MyAdaptor.h"

namespace GameWork {

script::Value MyAdaptor::Invoke(int index, std::span<const script::Value> arguments) {
    if (!_methods) _methods = GetAdaptMethods();
    AdaptHelper::AdaptMethod& entry = _methods->at(static_cast<size_t>(index));
    script::MethodHandle method = AdaptHelper::GetMethod(_instance.type(), entry);
    return AppDomain->Invoke(method, _instance, arguments);
}

}  // namespace GameWork
