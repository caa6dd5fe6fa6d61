#include "FontSet.h"

#include "MappedFile.h"

#include <cstdlib>
#include <utility>
#ifdef _WIN32
#include <windows.h>
#endif

namespace fennick {

std::shared_ptr<const FontBytes> FontBytes::of(std::string bytes)
{
    auto owner = std::make_shared<const std::string>(std::move(bytes));
    const std::string_view view = *owner;
    return std::make_shared<const FontBytes>(FontBytes{view, std::move(owner)});
}

const std::shared_ptr<const FontBytes> &FontSet::bytes(FontWeight weight) const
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
    return {FontBytes::of(std::move(regular)), FontBytes::of(std::move(semiBold)), FontBytes::of(std::move(bold)),
            FontBytes::of(std::move(extraBold))};
}

std::optional<FontSet> FontSet::fromFolder(const std::filesystem::path &folder)
{
    // Mapped, not read: a composition touches only the tables it uses, and
    // a short-lived fennick-render spent an eighth of its page faults on
    // zeroing and filling buffers for the four files.
    FontSet set;
    const std::pair<std::shared_ptr<const FontBytes> FontSet::*, const char *> files[] = {
        {&FontSet::regular, "PublicSans-Regular.ttf"},
        {&FontSet::semiBold, "PublicSans-SemiBold.ttf"},
        {&FontSet::bold, "PublicSans-Bold.ttf"},
        {&FontSet::extraBold, "PublicSans-ExtraBold.ttf"}};
    for (const auto &[member, name] : files) {
        auto file = MappedFile::open(folder / name);
        if (!file)
            return std::nullopt;
        const std::string_view view = file->bytes();
        set.*member = std::make_shared<const FontBytes>(FontBytes{view, std::move(file)});
    }
    for (const auto &[member, name] : {std::pair{&FontSet::swissRegular, "LiberationSans-Regular.ttf"},
                                       std::pair{&FontSet::swissBold, "LiberationSans-Bold.ttf"}}) {
        if (auto file = MappedFile::open(folder / name)) {
            const std::string_view view = file->bytes();
            set.*member = std::make_shared<const FontBytes>(FontBytes{view, std::move(file)});
        }
    }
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
