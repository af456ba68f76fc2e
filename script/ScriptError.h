// Errors of the script domain. Managed exceptions surface as ScriptException
// (type, message and managed stack in what()); a missing type as
// KeyNotFoundException, as the hot-fix contract expects.
#pragma once

#include <stdexcept>
#include <string>

namespace script {

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class KeyNotFoundException : public ScriptError {
public:
    using ScriptError::ScriptError;
};

// A managed exception that escaped a call from the shell.
class ScriptException : public ScriptError {
public:
    ScriptException(std::string managedType, const std::string& text)
        : ScriptError(text), type_(std::move(managedType)) {}
    const std::string& managedType() const { return type_; }

private:
    std::string type_;
};

}  // namespace script
