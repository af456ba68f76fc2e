#include "hotfix/Adapt_IMessage.h"

namespace GameWork {

std::unique_ptr<script::AdaptorObject> Adapt_IMessage::CreateAdaptor(
    const std::shared_ptr<script::ScriptDomain>& domain, const script::ScriptObject& instance) {
    return std::make_unique<Adaptor>(domain, instance);
}

// The order is fixed by the callers below: Invoke(0) is MergeFrom, Invoke(1) WriteTo and Invoke(2)
// CalculateSize.
std::vector<AdaptHelper::AdaptMethod> Adapt_IMessage::Adaptor::GetAdaptMethods() {
    return {{"MergeFrom", 1, nullptr}, {"WriteTo", 1, nullptr}, {"CalculateSize", 0, nullptr}};
}

void Adapt_IMessage::Adaptor::MergeFrom(const script::ScriptObject& input) {
    const script::Value args[] = {script::Value(input)};
    Invoke(0, args);
}

void Adapt_IMessage::Adaptor::WriteTo(const script::ScriptObject& output) {
    const script::Value args[] = {script::Value(output)};
    Invoke(1, args);
}

int Adapt_IMessage::Adaptor::CalculateSize() { return static_cast<int>(script::toInt(Invoke(2, {}))); }

script::Bytes Adapt_IMessage::Adaptor::ToByteArray() {
    const int size = CalculateSize();
    script::ScriptObject output =
        AppDomain->New("GameWork.Proto.CodedOutputStream", {script::Value(script::Bytes(static_cast<size_t>(size)))});
    WriteTo(output);
    script::MethodHandle flush = output.type().GetMethod("CheckNoSpaceLeft", 0);
    AppDomain->Invoke(flush, output, {});
    return std::get<script::Bytes>(AppDomain->GetField(output, "buffer"));
}

// Merges into the existing instance; nothing is reset here beforehand.
void Adapt_IMessage::Adaptor::ParseFrom(const script::Bytes& bytes) {
    script::ScriptObject input = AppDomain->New("GameWork.Proto.CodedInputStream", {script::Value(bytes)});
    MergeFrom(input);
}

}  // namespace GameWork
