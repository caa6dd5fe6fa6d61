#include "LibZip.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace fennick {

#ifdef _WIN32
std::optional<LibZip> LibZip::load(const char *, std::string &)
{
    LibZip functions{};
#define FENNICK_LINKED(name) functions.name = ::name;
    FENNICK_LIBZIP_FUNCTIONS(FENNICK_LINKED)
#undef FENNICK_LINKED
    return functions;
}
#else
std::optional<LibZip> LibZip::load(const char *soname, std::string &error)
{
    void *library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char *reason = dlerror();
        error = reason ? reason : std::string(soname) + " cannot be loaded";
        return std::nullopt;
    }
    LibZip functions{};
    std::string missing;
#define FENNICK_RESOLVE(name)                                                                                          \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name));                                \
    if (!functions.name && missing.empty())                                                                            \
        missing = #name;
    FENNICK_LIBZIP_FUNCTIONS(FENNICK_RESOLVE)
#undef FENNICK_RESOLVE
    if (!missing.empty()) {
        dlclose(library);
        error = std::string(soname) + " has no " + missing;
        return std::nullopt;
    }
    // Kept loaded for the rest of the run.
    return functions;
}
#endif

#ifndef FENNICK_LIBZIP_SONAME
#define FENNICK_LIBZIP_SONAME nullptr // linked in: the name is not used
#endif

namespace {
struct Loaded
{
    std::optional<LibZip> functions;
    std::string error;
};

const Loaded &loaded()
{
    // By its soname only, from the system's library path: the version the
    // program was built against. Once, whichever thread asks first.
    static const Loaded once = [] {
        Loaded result;
        result.functions = LibZip::load(FENNICK_LIBZIP_SONAME, result.error);
        return result;
    }();
    return once;
}
} // namespace

const LibZip *LibZip::get()
{
    return loaded().functions ? &*loaded().functions : nullptr;
}

const std::string &LibZip::loadError()
{
    return loaded().error;
}

} // namespace fennick
