#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace fennick {

enum class FontWeight
{
    regular,
    semiBold,
    bold,
    extraBold
};

// The four Public Sans weights the composer draws with, as TrueType bytes.
// Immutable once filled, and cheap to copy: compositions on several threads
// share the same bytes.
struct FontSet
{
    std::shared_ptr<const std::string> regular;
    std::shared_ptr<const std::string> semiBold;
    std::shared_ptr<const std::string> bold;
    std::shared_ptr<const std::string> extraBold;

    const std::shared_ptr<const std::string> &bytes(FontWeight weight) const;

    static FontSet fromBytes(std::string regular, std::string semiBold, std::string bold, std::string extraBold);
    // Reads PublicSans-Regular.ttf and its three siblings from a folder;
    // nothing when one of them cannot be read.
    static std::optional<FontSet> fromFolder(const std::filesystem::path &folder);
};

} // namespace fennick
