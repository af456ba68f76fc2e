/*
 * Opens a library at run time and looks up its symbols, collecting the names not found so that one
 * complete() call after all the binds reports them together.
 */
#include "engine/platform/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

bool SharedLibrary::open(const std::string& name, std::string& error) {
    name_ = name;
    // RTLD_LOCAL: its symbols serve the functions bound here, nothing else.
    handle_ = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) return true;
    const char* why = dlerror();
    error = name + " could not be loaded: " + (why ? why : "unknown reason");
    return false;
}

// With no library open, each lookup counts as missing too.
void* SharedLibrary::address(const char* symbol) {
    void* found = handle_ ? dlsym(handle_, symbol) : nullptr;
    if (!found) missing_ += (missing_.empty() ? "" : ", ") + std::string(symbol);
    return found;
}

bool SharedLibrary::complete(std::string& error) const {
    if (missing_.empty()) return true;
    error = name_ + " lacks " + missing_;
    return false;
}

}  // namespace engine
