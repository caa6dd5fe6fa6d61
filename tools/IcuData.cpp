#include "IcuData.h"

#include <cstdint>
#include <dlfcn.h>
#include <unicode/udata.h>

// fennick-render links in the parts of ICU's code it uses, which spares every
// run the loader's work on ICU's shared libraries (13,000 relocations, and
// the shared C++ library with them). ICU's data is another matter: linked in,
// it is 30 MB more of program; referenced in the shared libicudata, the
// loader copies all of it into the program at each start. So the code finds
// an empty data package under the name it looks for, and is handed the real
// one, mapped from libicudata, before its first use.

namespace {
// The layout of an ICU common-data package with no entries.
struct EmptyCommonData
{
    std::uint16_t headerSize;
    std::uint8_t magic1;
    std::uint8_t magic2;
    UDataInfo info;
    char padding[8];
    std::uint32_t count;
    std::uint32_t reserved;
    const void *tableOfContents[2];
};

#define FENNICK_STRINGIFY(x) #x
#define FENNICK_EXPANDED_STRING(x) FENNICK_STRINGIFY(x)
} // namespace

extern "C" const EmptyCommonData U_ICUDATA_ENTRY_POINT = {32,
                                                          0xda,
                                                          0x27,
                                                          {sizeof(UDataInfo),
                                                           0,
                                                           U_IS_BIG_ENDIAN,
                                                           U_CHARSET_FAMILY,
                                                           sizeof(UChar),
                                                           0,
                                                           {0x54, 0x6f, 0x43, 0x50},
                                                           {1, 0, 0, 0},
                                                           {0, 0, 0, 0}},
                                                          {},
                                                          0,
                                                          0,
                                                          {}};

namespace fennick {

std::string loadIcuData()
{
    // By soname, the data of the ICU version the tool was built with; kept
    // loaded for the whole run.
    void *library = dlopen("libicudata.so." U_ICU_VERSION_SHORT, RTLD_NOW | RTLD_LOCAL);
    const void *data = library ? dlsym(library, FENNICK_EXPANDED_STRING(U_ICUDATA_ENTRY_POINT)) : nullptr;
    UErrorCode status = U_ZERO_ERROR;
    if (data)
        udata_setCommonData(data, &status);
    if (!data || U_FAILURE(status))
        return "ICU's data (libicudata.so." U_ICU_VERSION_SHORT ") cannot be loaded";
    return {};
}

} // namespace fennick
