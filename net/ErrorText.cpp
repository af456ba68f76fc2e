/*
 * Builds a log line from an exception's runtime type and message, using the C++ ABI's demangler to
 * make the type name readable.
 */
#include "net/ErrorText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>

namespace GameWork {

std::string ErrorText(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // The demangler allocates with malloc, hence free as the deleter. The view below points into
    // this buffer, or into the raw name if demangling fails.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    const std::string_view type = status == 0 && demangled ? demangled.get() : mangled;
    // Namespaces with dots, as the gameplay code's own exceptions print.
    std::string text;
    for (size_t i = 0; i < type.size(); ++i) {
        const bool scope = type.substr(i, 2) == "::";
        text += scope ? '.' : type[i];
        // Skips the second colon, so "A::B" becomes "A.B".
        if (scope) ++i;
    }
    return text + ": " + error.what();
}

}  // namespace GameWork
