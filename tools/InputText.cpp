/*
 * Reads a whole file or standard input into memory through POSIX calls, with a size limit. A
 * regular file is judged by its reported size first; the read loop then counts the bytes that
 * really arrive, and a failure on either path closes an opened file but leaves standard input
 * open.
 */
#include "InputText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fennick {

std::variant<std::string, InputError> readInputText(const std::string &path, std::size_t limit)
{
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return InputError{std::strerror(errno)};
    std::string text;
    struct stat info
    {};
    std::string error;
    const auto tooLarge = [&] {
        return limit == maxInputBytes
                   ? std::string("larger than 8 MiB (8388608 bytes), the most Fennick reads from a stored file")
                   : "larger than " + std::to_string(limit) + " bytes, the most Fennick reads";
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        // A regular file says its size: one too large is refused unread.
        if (std::size_t(info.st_size) > limit) {
            if (!standardInput)
                ::close(fd);
            return InputError{tooLarge()};
        }
        // Only a reservation: the loop still reads until the end, whatever size was reported.
        text.reserve(std::size_t(info.st_size) + 1);
    }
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
        // Catches pipes, which report no size, and files that grow while being read.
        if (text.size() > limit) {
            error = tooLarge();
            break;
        }
    }
    if (!standardInput)
        ::close(fd);
    // Text read before the failure is dropped, so callers never get part of a file.
    if (!error.empty())
        return InputError{error};
    return text;
}

} // namespace fennick
