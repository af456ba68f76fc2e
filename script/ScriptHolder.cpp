/*
 * Ties a release callback to a script domain through a numeric id, where 0 means nothing is
 * registered; the domain is held weakly, so a holder can outlive it.
 */
#include "script/ScriptHolder.h"

#include "script/ScriptDomain.h"

namespace script {

ScriptHolder::ScriptHolder(const std::shared_ptr<ScriptDomain>& domain, std::function<void()> release)
    : domain_(domain), id_(domain ? domain->AddHolder(std::move(release)) : 0) {}

ScriptHolder::~ScriptHolder() { reset(); }

ScriptHolder::ScriptHolder(ScriptHolder&& other) noexcept : domain_(std::move(other.domain_)), id_(other.id_) {
    // Clearing the source's id keeps its destructor from removing the registration this object now
    // owns.
    other.id_ = 0;
}

ScriptHolder& ScriptHolder::operator=(ScriptHolder&& other) noexcept {
    if (this != &other) {
        reset();
        domain_ = std::move(other.domain_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void ScriptHolder::reset() {
    if (id_)
        if (auto domain = domain_.lock()) domain->RemoveHolder(id_);
    id_ = 0;
    domain_.reset();
}

}  // namespace script
