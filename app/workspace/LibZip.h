/*
 * Gives the program access to libzip through one object whose members come from a single list of
 * function names. FENNICK_LIBZIP_FUNCTIONS applies a given macro X to the names in turn; the
 * struct passes FENNICK_LIBRARY_FUNCTION to make its members, and load() uses the same list to
 * fill them, so the two cannot drift apart. Callers ask get() for the shared instance, check it
 * for nullptr, and turn to loadError() for the reason.
 */
#pragma once

#include "pdf/SharedLibrary.h"

#include <optional>
#include <string>

#include <zip.h>

namespace fennick {

// The libzip functions the backup calls, loaded the first time a backup is
// made or read (SharedLibrary.h).
#define FENNICK_LIBZIP_FUNCTIONS(X)                                                                                    \
    X(zip_close)                                                                                                       \
    X(zip_compression_method_supported)                                                                                \
    X(zip_discard)                                                                                                     \
    X(zip_error_code_zip)                                                                                              \
    X(zip_error_init)                                                                                                  \
    X(zip_error_strerror)                                                                                              \
    X(zip_fclose)                                                                                                      \
    X(zip_file_add)                                                                                                    \
    X(zip_file_set_mtime)                                                                                              \
    X(zip_file_strerror)                                                                                               \
    X(zip_fopen_index)                                                                                                 \
    X(zip_fread)                                                                                                       \
    X(zip_get_num_entries)                                                                                             \
    X(zip_open_from_source)                                                                                            \
    X(zip_set_file_compression)                                                                                        \
    X(zip_source_buffer)                                                                                               \
    X(zip_source_buffer_create)                                                                                        \
    X(zip_source_close)                                                                                                \
    X(zip_source_free)                                                                                                 \
    X(zip_source_keep)                                                                                                 \
    X(zip_source_open)                                                                                                 \
    X(zip_source_read)                                                                                                 \
    X(zip_source_seek)                                                                                                 \
    X(zip_source_tell)                                                                                                 \
    X(zip_stat_index)                                                                                                  \
    X(zip_stat_init)                                                                                                   \
    X(zip_strerror)

// A function that is to be called through this struct has to be in the list above. One name the
// library lacks makes load() fail as a whole, and get() then returns nullptr even though the other
// functions exist, so add a name only when the libzip in use exports it.
struct LibZip
{
    // Expands to the members, one for a listed name. The list takes the macro as its parameter X
    // so that it can be handed on to FENNICK_LOAD_FUNCTIONS as well.
    FENNICK_LIBZIP_FUNCTIONS(FENNICK_LIBRARY_FUNCTION)

    // The system's libzip, loaded once for the rest of the run; nullptr
    // when it cannot be, and loadError() then says why.
    static const LibZip *get();
    // Reads the same one-time result as get(), so calling it first also triggers the load, and a
    // failed load is not tried again during the run. The reference stays valid until static
    // objects are destroyed.
    static const std::string &loadError();
    // The library by that name; nullopt and `error` set when it is missing
    // or lacks a function.
    static std::optional<LibZip> load(const char *soname, std::string &error);
};

} // namespace fennick
