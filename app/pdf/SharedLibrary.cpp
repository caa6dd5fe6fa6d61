/*
 * Wraps dlopen, dlsym and dlclose around one handle, which stays null on Windows. No destructor
 * closes it, so a library remains loaded until close is called.
 */
#include "SharedLibrary.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace fennick {

SharedLibrary SharedLibrary::open([[maybe_unused]] const char *soname, [[maybe_unused]] std::string *error)
{
    SharedLibrary library;
#ifndef _WIN32
    // RTLD_NOW makes unresolved functions fail here instead of at their first call.
    library.m_handle = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library.m_handle && error) {
        const char *reason = dlerror();
        *error = reason ? reason : std::string(soname) + " cannot be loaded";
    }
#endif
    return library;
}

void *SharedLibrary::symbol([[maybe_unused]] const char *name) const
{
#ifdef _WIN32
    return nullptr;
#else
    return m_handle ? dlsym(m_handle, name) : nullptr;
#endif
}

void SharedLibrary::close()
{
#ifndef _WIN32
    if (m_handle)
        dlclose(m_handle);
#endif
    m_handle = nullptr;
}

} // namespace fennick
