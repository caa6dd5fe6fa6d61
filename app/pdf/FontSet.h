#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace fennick {

enum class FontWeight
{
    regular,
    semiBold,
    bold,
    extraBold
};

// The bytes of one font file and what keeps them in memory: a file mapped
// read-only (the fonts of a folder), or a string.
struct FontBytes
{
    std::string_view bytes;
    std::shared_ptr<const void> owner;

    static std::shared_ptr<const FontBytes> of(std::string bytes);
};

// The four Public Sans weights the composer draws with, as TrueType bytes,
// and the folder of the faces it falls back to for characters Public Sans
// lacks. Immutable once filled, and cheap to copy: compositions on several
// threads share the same bytes.
struct FontSet
{
    std::shared_ptr<const FontBytes> regular;
    std::shared_ptr<const FontBytes> semiBold;
    std::shared_ptr<const FontBytes> bold;
    std::shared_ptr<const FontBytes> extraBold;
    // Liberation Sans, regular and bold, for the Swiss QR-bill; null when
    // the set has none (the bill then falls back to Public Sans).
    std::shared_ptr<const FontBytes> swissRegular;
    std::shared_ptr<const FontBytes> swissBold;
    // Where the build put the fallback faces and their index; empty for none
    // (such characters then get Public Sans's missing glyph).
    std::filesystem::path fallbackFolder;

    const std::shared_ptr<const FontBytes> &bytes(FontWeight weight) const;

    static FontSet fromBytes(std::string regular, std::string semiBold, std::string bold, std::string extraBold);
    // Maps PublicSans-Regular.ttf and its three siblings from a folder;
    // nothing when one of them cannot be mapped (or is empty). Liberation
    // Sans is mapped too where the folder has it. The fallback
    // faces are those of its "fallback" subfolder, when it has one.
    static std::optional<FontSet> fromFolder(const std::filesystem::path &folder);

    // The fallback folder of the program's own assets: the build's (or an
    // installed tree's) packages/belrino_core/fonts/fallback found from the
    // running program's location, or under FENNICK_FONT_DIR when that is
    // set. Empty when there is none.
    static std::filesystem::path fallbackFolderOfProgram();
};

} // namespace fennick
