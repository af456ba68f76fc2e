// A loaded managed type (a class of an assembly in the domain).
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace script {

class ScriptMethod;
struct DomainState;
using MethodHandle = std::shared_ptr<ScriptMethod>;

class ScriptType {
public:
    ScriptType() = default;
    bool valid() const { return klass_ != nullptr; }
    explicit operator bool() const { return valid(); }
    std::string FullName() const;
    // The method with this name and parameter count, declared on the type or
    // inherited; nullptr when there is none.
    MethodHandle GetMethod(const std::string& name, int paramCount) const;
    ScriptType BaseType() const;
    bool IsSubclassOf(const ScriptType& other) const;  // or implements it, or is it
    bool IsInterface() const;
    // Interfaces the type implements (its own and its bases').
    std::vector<ScriptType> Interfaces() const;
    // True when the type comes from the managed API assembly (a shell type).
    bool IsShellType() const;

    void* raw() const { return klass_; }
    const std::shared_ptr<DomainState>& domainState() const { return domain_; }
    ScriptType(std::shared_ptr<DomainState> domain, void* klass) : domain_(std::move(domain)), klass_(klass) {}
    friend bool operator==(const ScriptType& a, const ScriptType& b) { return a.klass_ == b.klass_; }

private:
    std::shared_ptr<DomainState> domain_;
    void* klass_ = nullptr;
};

}  // namespace script
