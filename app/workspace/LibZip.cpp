#include "LibZip.h"

namespace fennick {

std::optional<LibZip> LibZip::load(const char *soname, std::string &error)
{
    return FENNICK_LOAD_FUNCTIONS(LibZip, soname, FENNICK_LIBZIP_FUNCTIONS, &error);
}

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
