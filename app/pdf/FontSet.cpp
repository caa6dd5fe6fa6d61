#include "FontSet.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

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

std::optional<FontSet> FontSet::fromFolder(const std::filesystem::path &folder)
{
    std::string files[4];
    const char *names[4] = {"PublicSans-Regular.ttf", "PublicSans-SemiBold.ttf", "PublicSans-Bold.ttf",
                            "PublicSans-ExtraBold.ttf"};
    for (int i = 0; i < 4; ++i) {
        std::ifstream in(folder / names[i], std::ios::binary);
        if (!in)
            return std::nullopt;
        files[i].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof())
            return std::nullopt;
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
    const auto program = std::filesystem::read_symlink("/proc/self/exe", ignored);
    // The program sits one folder below the assets' root, in the build tree
    // (build/host, build/tools) and in an installed one (prefix/bin).
    const auto root = program.parent_path().parent_path();
    for (const auto &fonts :
         {root / "packages/belrino_core/fonts", root / "share/fennick/packages/belrino_core/fonts"}) {
        if (found(fonts))
            return fonts / "fallback";
    }
    return {};
}

} // namespace fennick
