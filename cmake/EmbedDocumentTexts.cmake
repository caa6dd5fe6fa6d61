# Writes a C++ source that holds the page-text tables (assets/document-l10n/
# <code>.json) as byte arrays, so the composer and fennick-render carry them
# without looking for files at run time.
#   cmake -DOUT=<file.cpp> -DDIR=<folder of json files> -P EmbedDocumentTexts.cmake
file(GLOB files ${DIR}/*.json)
list(SORT files)
set(arrays "")
set(entries "")
foreach(file IN LISTS files)
    get_filename_component(code ${file} NAME_WE)
    string(MAKE_C_IDENTIFIER ${code} id)
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(APPEND arrays "const char text_${id}[] = {${bytes}};\n")
    string(APPEND entries "    {\"${code}\", std::string_view(text_${id}, sizeof text_${id})},\n")
endforeach()
file(WRITE ${OUT}.new "// Generated from assets/document-l10n by cmake/EmbedDocumentTexts.cmake.
#include <string_view>
#include <utility>
#include <vector>

namespace fennick {
namespace {
${arrays}} // namespace

const std::vector<std::pair<std::string_view, std::string_view>> &embeddedDocumentTexts()
{
    static const std::vector<std::pair<std::string_view, std::string_view>> texts{
${entries}    };
    return texts;
}
} // namespace fennick
")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
