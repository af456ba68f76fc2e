// Lets script classes implement the Protocol Buffers message interface
// (GameWork.Proto.IMessage) so the shell can parse and write them. The
// coded streams are GameWork.Proto.CodedInputStream / CodedOutputStream,
// a wire-compatible implementation in GameWork.dll.
#pragma once

#include <memory>
#include <string>

#include "hotfix/MyAdaptor.h"
#include "script/CrossDomainAdapter.h"

namespace GameWork {

class Adapt_IMessage : public script::CrossDomainAdapter {
public:
    std::vector<std::string> AdaptedTypes() const override { return {"GameWork.Proto.IMessage"}; }
    std::string AdaptorName() const override { return "GameWork.Adapt_IMessage.Adaptor"; }
    std::unique_ptr<script::AdaptorObject> CreateAdaptor(const std::shared_ptr<script::ScriptDomain>& domain,
                                                         const script::ScriptObject& instance) override;

    class Adaptor : public MyAdaptor {
    public:
        Adaptor(std::shared_ptr<script::ScriptDomain> appdomain, script::ScriptObject instance)
            : MyAdaptor(std::move(appdomain), std::move(instance)) {}

        void MergeFrom(const script::ScriptObject& input);
        void WriteTo(const script::ScriptObject& output);
        int CalculateSize();

        // Wire bytes of the message, and parsing into it (shell-side helpers
        // over the three forwarded operations).
        script::Bytes ToByteArray();
        void ParseFrom(const script::Bytes& bytes);

    protected:
        std::vector<AdaptHelper::AdaptMethod> GetAdaptMethods() override;
    };
};

}  // namespace GameWork
