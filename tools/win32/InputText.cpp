// Reading an input on Windows: UTF-16 paths, standard input in binary mode.
#include "InputText.h"
#include "Utf16.h"

#include <windows.h>

namespace fennick {

// Opens the path, or takes standard input for "-", and gathers its bytes unchanged in one string
// until the input ends, a read fails or the limit is passed.
std::variant<std::string, InputError> readInputText(const std::string &path, std::size_t limit)
{
    const bool standardInput = path == "-";
    HANDLE file = standardInput ? GetStdHandle(STD_INPUT_HANDLE)
                                : CreateFileW(utf16(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Both values are tested: CreateFileW fails with INVALID_HANDLE_VALUE, while GetStdHandle
    // gives null when the process has no standard input.
    if (file == INVALID_HANDLE_VALUE || file == nullptr)
        return InputError{lastErrorText()};
    if (!standardInput && (GetFileAttributesW(utf16(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(file);
        return InputError{"is a folder"};
    }
    std::string text;
    LARGE_INTEGER size{};
    // Only saves reallocations; a pipe has no size to ask for, and the loop below still enforces
    // the limit if the file grows meanwhile.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart <= LONGLONG(limit))
        text.reserve(std::size_t(size.QuadPart) + 1);
    std::string error;
    char buffer[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            // The writer of a pipe closing is its end, not a failure.
            if (GetLastError() != ERROR_BROKEN_PIPE)
                error = lastErrorText();
            break;
        }
        if (n == 0)
            break;
        text.append(buffer, n);
        // Exactly `limit` bytes pass. Checking per block stops an endless pipe at most 65536 bytes
        // over.
        if (text.size() > limit) {
            error = limit == maxInputBytes
                        ? "larger than 8 MiB (8388608 bytes), the most Fennick reads from a stored file"
                        : "larger than " + std::to_string(limit) + " bytes, the most Fennick reads";
            break;
        }
    }
    if (!standardInput)
        CloseHandle(file);
    // Bytes read before a failure are dropped, whereas empty input is a valid empty string.
    if (!error.empty())
        return InputError{error};
    return text;
}

} // namespace fennick
