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

    // The functions of Api, bound by bind from the library of that soname
    // on the first call (once per process, from any thread); null when the
    // library or one of them cannot be had, with the reason in error (the
    // same reason on every call).
    template <class Api>
    static const Api* openOnce(const char* soname, void (*bind)(SharedLibrary&, Api&), std::string* error) {
        struct Loaded {
            Api api{};
            std::string error;
            bool ok = false;
        };
        static const Loaded loaded = [&] {
            Loaded l;
            SharedLibrary lib;
            if (lib.open(soname, l.error)) {
                bind(lib, l.api);
                l.ok = lib.complete(l.error);
            }
            return l;
        }();
        if (!loaded.ok && error) *error = loaded.error;
        return loaded.ok ? &loaded.api : nullptr;
    }

private:
    void* address(const char* symbol);

    void* handle_ = nullptr;
    std::string name_;
    std::string missing_;
};

}  // namespace engine
