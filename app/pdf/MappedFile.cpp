/*
 * Maps a non-empty regular file read-only and hands it out through a shared pointer, with one
 * implementation for Windows and one for POSIX. Both close the handles they opened before
 * returning, so the object keeps just the view's address and length. The destructor runs when the
 * last pointer goes and unmaps the view.
 */
#include "MappedFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fennick {

#ifdef _WIN32
std::shared_ptr<const MappedFile> MappedFile::open(const std::filesystem::path &path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    LARGE_INTEGER size{};
    HANDLE mapping = nullptr;
    // An empty file cannot be mapped, and pipes or consoles have no size to map, so both leave
    // `mapping` null and share the failure return below.
    if (GetFileType(file) == FILE_TYPE_DISK && GetFileSizeEx(file, &size) && size.QuadPart > 0)
        mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    CloseHandle(file);
    if (!mapping)
        return nullptr;
    // The view keeps the mapping alive once it is made.
    const void *data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    CloseHandle(mapping);
    if (!data)
        return nullptr;
    return std::shared_ptr<const MappedFile>(new MappedFile(data, std::size_t(size.QuadPart)));
}

MappedFile::~MappedFile()
{
    UnmapViewOfFile(m_data);
}
#else

std::shared_ptr<const MappedFile> MappedFile::open(const std::filesystem::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat info
    {};
    // mmap refuses a length of zero, and S_ISREG keeps out directories, pipes and devices.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        ::close(fd);
        return nullptr;
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    void *data = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED)
        return nullptr;
    return std::shared_ptr<const MappedFile>(new MappedFile(data, size));
}

MappedFile::~MappedFile()
{
    munmap(const_cast<void *>(m_data), m_size);
}

#endif

} // namespace fennick
