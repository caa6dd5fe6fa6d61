/*
 * Reads a whole input into memory with POSIX calls, from a named file or standard input, and
 * returns the text or the reason it failed.
 */
#include "InputText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fennick {

std::variant<std::string, InputError> readInputText(const std::string &path)
{
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return InputError{std::strerror(errno)};
    std::string text;
    struct stat info
    {};
    // The size only saves reallocations; a pipe, or a file that grows meanwhile, is held to the
    // limit by the loop.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::size_t(info.st_size) <= maxInputBytes)
        text.reserve(std::size_t(info.st_size) + 1);
    std::string error;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            break;
        }
        if (n == 0)
            break;
        text.append(buffer, std::size_t(n));
        // Exactly 8388608 bytes still pass; beyond that, at most one buffer (65536 bytes) too many
        // is held.
        if (text.size() > maxInputBytes) {
            error = "larger than 8 MiB (8388608 bytes), the most Fennick reads from a stored file";
            break;
        }
    }
    if (!standardInput)
        ::close(fd);
    if (!error.empty())
        return InputError{error};
    return text;
}

} // namespace fennick
