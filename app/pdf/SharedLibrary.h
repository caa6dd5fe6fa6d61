#pragma once

#include <optional>

namespace fennick {

// A C library that only some documents need (libxml2 for e-invoices,
// libqrencode for payment codes, libpng for PNG logos), opened the first time
// one is composed, so that a run that does not need it does not load it:
// fennick-render is a few milliseconds, and each library loaded was a tenth
// of one. The Windows build links their static copies instead.
//
// Each user lists its functions once, in an X-macro, and declares a struct of
// them with FENNICK_LIBRARY_FUNCTION; loadFunctions<Functions>(soname, bind)
// gives that struct filled in, or nothing when the library or one of the
// functions is missing. `bind` fills the struct with FENNICK_BIND_FUNCTION.
class SharedLibrary
{
public:
    // By soname only, from the system's library path: the version the
    // program was built against.
    static SharedLibrary open(const char *soname);

    bool isOpen() const { return m_handle != nullptr; }
    void *symbol(const char *name) const;
    void close();

private:
    void *m_handle = nullptr;
};

#define FENNICK_LIBRARY_FUNCTION(name) decltype(&::name) name;
#ifdef _WIN32
#define FENNICK_BIND_FUNCTION(name)                                                                                    \
    functions.name = ::name;                                                                                           \
    static_cast<void>(library);                                                                                        \
    static_cast<void>(complete);
#else
#define FENNICK_BIND_FUNCTION(name)                                                                                    \
    functions.name = reinterpret_cast<decltype(functions.name)>(library.symbol(#name));                                \
    complete = complete && functions.name;
#endif

// bind(Functions &functions, const SharedLibrary &library, bool &complete).
// The library stays loaded for the rest of the run once bound.
template<typename Functions, typename Bind>
std::optional<Functions> loadFunctions([[maybe_unused]] const char *soname, Bind bind)
{
    Functions functions{};
    bool complete = true;
#ifdef _WIN32
    bind(functions, SharedLibrary{}, complete);
#else
    SharedLibrary library = SharedLibrary::open(soname);
    if (!library.isOpen())
        return std::nullopt;
    bind(functions, library, complete);
    if (!complete) {
        library.close();
        return std::nullopt;
    }
#endif
    return functions;
}

} // namespace fennick
