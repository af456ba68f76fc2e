// A shared library opened while the process runs (dlopen) instead of being
// linked, for the large libraries a run may never call (libcurl, SDL2,
// OpenAL). Linked, the loader maps and relocates them and all they pull in
// before main, and every library loaded later (the GL driver) is relocated
// against that longer list, so both sit on the way to the first frame.
// Opened libraries stay loaded until the process ends.
#pragma once

#include <string>

namespace engine {

class SharedLibrary {
public:
    // Opens the library by its file name (a soname such as "libcurl.so.4");
    // false with the loader's reason.
    bool open(const std::string& name, std::string& error);

    // Sets fn to the library's function of that name; a missing one is
    // remembered for complete().
    template <class F>
    void bind(F& fn, const char* symbol) {
        fn = reinterpret_cast<F>(address(symbol));
    }

    // True when every bound symbol was found; else false, naming them.
    bool complete(std::string& error) const;

private:
    void* address(const char* symbol);

    void* handle_ = nullptr;
    std::string name_;
    std::string missing_;
};

}  // namespace engine
