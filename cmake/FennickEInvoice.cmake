# What the e-invoice takes from Debian packages at build time (nothing of it
# is committed): the ISO 3166-1 country codes from iso-codes and the sRGB
# colour profile from icc-profiles-free, both turned into C++ sources; and
# from the committed code list of UN/ECE Recommendation 20 and 21, the unit
# codes.
set(FENNICK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)

set(FENNICK_ISO_3166_JSON /usr/share/iso-codes/json/iso_3166-1.json CACHE FILEPATH "iso-codes' ISO 3166-1 list")
if(NOT EXISTS ${FENNICK_ISO_3166_JSON})
    message(FATAL_ERROR "${FENNICK_ISO_3166_JSON} is missing. Run scripts/setup (it installs iso-codes).")
endif()
file(READ ${FENNICK_ISO_3166_JSON} isoJson)
string(JSON isoCount LENGTH "${isoJson}" "3166-1")
math(EXPR isoLast "${isoCount} - 1")
set(isoCodes)
foreach(i RANGE ${isoLast})
    string(JSON code GET "${isoJson}" "3166-1" ${i} "alpha_2")
    list(APPEND isoCodes ${code})
endforeach()
list(SORT isoCodes)
list(LENGTH isoCodes isoCodeCount)
list(JOIN isoCodes "\", \"" isoCodeText)
file(CONFIGURE OUTPUT ${FENNICK_GENERATED_DIR}/IsoCountryList.h CONTENT
"// Generated from ${FENNICK_ISO_3166_JSON} when the program is built.
#pragma once
#include <array>
#include <string_view>
namespace fennick {
inline constexpr std::array<std::string_view, ${isoCodeCount}> isoCountryCodes{\"${isoCodeText}\"};
}
" @ONLY)

set(FENNICK_SRGB_PROFILE /usr/share/color/icc/sRGB.icc CACHE FILEPATH "the sRGB ICC profile of the PDF/A output intent")
if(NOT EXISTS ${FENNICK_SRGB_PROFILE})
    message(FATAL_ERROR "${FENNICK_SRGB_PROFILE} is missing. Run scripts/setup (it installs icc-profiles-free).")
endif()
file(READ ${FENNICK_SRGB_PROFILE} iccHex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," iccBytes "${iccHex}")
string(LENGTH "${iccHex}" iccHexLength)
math(EXPR iccLength "${iccHexLength} / 2")
file(CONFIGURE OUTPUT ${FENNICK_GENERATED_DIR}/SrgbProfile.cpp CONTENT
"// Generated from ${FENNICK_SRGB_PROFILE} when the program is built.
#include \"pdf/SrgbProfile.h\"
namespace fennick {
namespace {
constexpr char bytes[${iccLength}] = {${iccBytes}};
}
std::string_view srgbProfile()
{
    return std::string_view(bytes, sizeof bytes);
}
}
" @ONLY)

# Beside this file, whichever build includes it (the program, the Windows
# build, the fuzz targets).
get_filename_component(FENNICK_UNIT_CODE_LIST ${CMAKE_CURRENT_LIST_DIR}/../assets/codelists/UNECERec20-11e.xml ABSOLUTE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${FENNICK_UNIT_CODE_LIST})
file(STRINGS ${FENNICK_UNIT_CODE_LIST} unitIdLines REGEX "<Id>[^<]+</Id>")
set(unitCodes)
foreach(line IN LISTS unitIdLines)
    string(REGEX REPLACE ".*<Id>([^<]+)</Id>.*" "\\1" code "${line}")
    list(APPEND unitCodes ${code})
endforeach()
list(REMOVE_DUPLICATES unitCodes)
list(SORT unitCodes)
list(LENGTH unitCodes unitCodeCount)
if(unitCodeCount LESS 1000)
    message(FATAL_ERROR "${FENNICK_UNIT_CODE_LIST} gave only ${unitCodeCount} unit codes")
endif()
list(JOIN unitCodes "\", \"" unitCodeText)
file(CONFIGURE OUTPUT ${FENNICK_GENERATED_DIR}/UnitCodeList.h CONTENT
"// Generated from assets/codelists/UNECERec20-11e.xml when the program is built.
#pragma once
#include <array>
#include <string_view>
namespace fennick {
// Sorted by byte value.
inline constexpr std::array<std::string_view, ${unitCodeCount}> unitCodeList{\"${unitCodeText}\"};
}
" @ONLY)
