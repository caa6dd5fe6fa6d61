/*
 * Turns the process's UTF-16 command line into UTF-8 strings, splitting it first and then
 * converting each argument.
 */
#include "CommandLine.h"

#include <windows.h>

#include <shellapi.h>

namespace fennick {

std::string utf8FromUtf16(const wchar_t *text)
{
    if (!text)
        return {};
    int length = 0;
    while (length < 32767 && text[length])
        ++length;
    if (length == 0)
        return {};
    // This call only measures. The length is passed explicitly, so no terminator is counted: "é"
    // is one unit in and two bytes out.
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

std::vector<std::string> utf8Arguments()
{
    int count = 0;
    wchar_t **arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!arguments)
        return {};
    std::vector<std::string> out;
    for (int i = 1; i < count; ++i)
        out.push_back(utf8FromUtf16(arguments[i]));
    // The pointers and their strings share one block, so a single free releases them all.
    LocalFree(arguments);
    return out;
}

} // namespace fennick
