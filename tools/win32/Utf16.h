/*
 * Converts text between UTF-8 and UTF-16, measuring with one call and filling with a second, and
 * words the thread's last Windows error in UTF-8.
 */
#pragma once

#include <windows.h>

#include <string>

namespace fennick {

inline std::wstring utf16(const std::string &text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

inline std::string utf8(const wchar_t *text)
{
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The -1 makes the count include the terminating null: "abc" measures 4 and gives 3
    // characters; 1 is empty text, 0 a failure.
    if (length <= 1)
        return {};
    std::string narrow(std::size_t(length - 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

// What Windows says went wrong, in words.
inline std::string lastErrorText()
{
    // Read before any other API call can overwrite it.
    const DWORD code = GetLastError();
    wchar_t *text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    // The pointer stays null when no message was found, so the number stands in; LocalFree accepts
    // null.
    std::string message = text ? utf8(text) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

} // namespace fennick
