#include "net/ErrorText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace GameWork {

std::string ErrorText(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    std::string type = status == 0 && demangled ? demangled.get() : mangled;
    // Namespaces with dots, as the gameplay code's own exceptions print.
    for (size_t at; (at = type.find("::")) != std::string::npos;) type.replace(at, 2, ".");
    return type + ": " + error.what();
}

}  // namespace GameWork
