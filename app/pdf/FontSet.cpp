#include "FontSet.h"

#include <cerrno>
#include <cstdlib>
#ifdef _WIN32
#include <fstream>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fennick {

const std::shared_ptr<const std::string> &FontSet::bytes(FontWeight weight) const
{
    switch (weight) {
    case FontWeight::semiBold:
        return semiBold;
    case FontWeight::bold:
        return bold;
    case FontWeight::extraBold:
        return extraBold;
    case FontWeight::regular:
        break;
    }
    return regular;
}

FontSet FontSet::fromBytes(std::string regular, std::string semiBold, std::string bold, std::string extraBold)
{
    return {std::make_shared<const std::string>(std::move(regular)),
            std::make_shared<const std::string>(std::move(semiBold)),
            std::make_shared<const std::string>(std::move(bold)),
            std::make_shared<const std::string>(std::move(extraBold))};
}

namespace {
// One read of the whole file into a buffer of its size (a stream iterator
// took a fifth of a whole fennick-render run, byte by byte).
#ifdef _WIN32
std::optional<std::string> readWholeFile(const std::filesystem::path &path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    const auto size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    std::string bytes(error ? 0 : std::size_t(size), '\0');
    if (error || !file.read(bytes.data(), std::streamsize(bytes.size())))
        return std::nullopt;
    return bytes;
}
#else
std::optional<std::string> readWholeFile(const std::filesystem::path &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string bytes;
    struct stat info
    {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        bytes.resize(std::size_t(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += std::size_t(n);
        }
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}
#endif
} // namespace

std::optional<FontSet> FontSet::fromFolder(const std::filesystem::path &folder)
{
    std::string files[4];
    const char *names[4] = {"PublicSans-Regular.ttf", "PublicSans-SemiBold.ttf", "PublicSans-Bold.ttf",
                            "PublicSans-ExtraBold.ttf"};
    for (int i = 0; i < 4; ++i) {
        auto bytes = readWholeFile(folder / names[i]);
        if (!bytes)
            return std::nullopt;
        files[i] = std::move(*bytes);
    }
    FontSet set = fromBytes(std::move(files[0]), std::move(files[1]), std::move(files[2]), std::move(files[3]));
    std::error_code ignored;
    if (std::filesystem::is_regular_file(folder / "fallback" / "index.txt", ignored))
        set.fallbackFolder = folder / "fallback";
    return set;
}

std::filesystem::path FontSet::fallbackFolderOfProgram()
{
    std::error_code ignored;
    const auto found = [&](const std::filesystem::path &fonts) {
        return std::filesystem::is_regular_file(fonts / "fallback" / "index.txt", ignored);
    };
    if (const char *dir = std::getenv("FENNICK_FONT_DIR"); dir && *dir)
        return found(dir) ? std::filesystem::path(dir) / "fallback" : std::filesystem::path();
#ifdef _WIN32
    // On Windows the assets sit beside the program.
    wchar_t module[32768];
    const DWORD length = GetModuleFileNameW(nullptr, module, 32768);
    const std::filesystem::path program = length > 0 && length < 32768 ? module : L"";
    for (const auto &fonts : {program.parent_path() / "packages/belrino_core/fonts"}) {
#else
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    // The program sits one folder below the assets' root, in the build tree
    // (build/host, build/tools) and in an installed one (prefix/bin).
    const auto root = program.parent_path().parent_path();
    for (const auto &fonts :
         {root / "packages/belrino_core/fonts", root / "share/fennick/packages/belrino_core/fonts"}) {
#endif
        if (found(fonts))
            return fonts / "fallback";
    }
    return {};
}

} // namespace fennick
