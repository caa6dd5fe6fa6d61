#pragma once

#include <optional>
#include <string>

namespace fennick {

// A C library that only some uses need (FriBidi for right-to-left text,
// libpng for PNG logos, libqrencode for payment codes, libxml2 for
// e-invoices, libzip for backups), opened the first time it is needed, so
// that a run that does not need it does not load it: each library loaded at
// start was a tenth of a fennick-render run, and libzip brought libcrypto's
// four thousand symbol bindings into every start of the program. The Windows
// build links their static copies instead.
//
// Each user lists its functions once, in an X-macro, and declares a struct of
// them with FENNICK_LIBRARY_FUNCTION; FENNICK_LOAD_FUNCTIONS(Functions,
// soname, LIST) gives that struct filled in, or nothing when the library or
// one of the functions is missing.
class SharedLibrary
{
public:
    // By soname only, from the system's library path: the version the
    // program was built against. On failure `error`, if given, says why.
    static SharedLibrary open(const char *soname, std::string *error = nullptr);

    bool isOpen() const { return m_handle != nullptr; }
    void *symbol(const char *name) const;
    void close();

private:
    void *m_handle = nullptr;
};

#define FENNICK_LIBRARY_FUNCTION(name) decltype(&::name) name;
#ifdef _WIN32
#define FENNICK_BIND_FUNCTION(name) functions.name = ::name;
#else
#define FENNICK_BIND_FUNCTION(name)                                                                                    \
    functions.name = reinterpret_cast<decltype(functions.name)>(library.symbol(#name));                                \
    if (!functions.name && !missing)                                                                                   \
        missing = #name;
#endif

// std::optional<Functions> with each function of the X-macro LIST bound; an
// optional last argument, a std::string *, receives what went wrong.
#define FENNICK_LOAD_FUNCTIONS(Functions, soname, LIST, ...)                                                           \
    ::fennick::loadFunctions<Functions>(                                                                               \
        soname, [](Functions &functions, [[maybe_unused]] const ::fennick::SharedLibrary &library,                     \
                   [[maybe_unused]] const char *&missing) { LIST(FENNICK_BIND_FUNCTION) } __VA_OPT__(, ) __VA_ARGS__)

// bind(Functions &functions, const SharedLibrary &library, const char *&missing).
// The library stays loaded for the rest of the run once bound. On failure
// `error`, if given, names the library or the function that is missing.
template<typename Functions, typename Bind>
std::optional<Functions> loadFunctions([[maybe_unused]] const char *soname, Bind bind,
                                       [[maybe_unused]] std::string *error = nullptr)
{
    Functions functions{};
    const char *missing = nullptr;
#ifdef _WIN32
    bind(functions, SharedLibrary{}, missing);
#else
    SharedLibrary library = SharedLibrary::open(soname, error);
    if (!library.isOpen())
        return std::nullopt;
    bind(functions, library, missing);
    if (missing) {
        library.close();
        if (error)
            *error = std::string(soname) + " has no " + missing;
        return std::nullopt;
    }
#endif
    return functions;
}

} // namespace fennick
