/*
 * Finds a test's folders through environment variables and reads files as raw bytes; a missing
 * HOME is tolerated, while a missing font folder or an unreadable file throws.
 */
#include "TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace fennick::test {

std::filesystem::path testHome()
{
    const char *home = std::getenv("HOME");
    // An unset HOME gives an empty path, since a path cannot be built from a null pointer.
    return home ? std::filesystem::path(home) : std::filesystem::path();
}

std::filesystem::path fontDir()
{
    const char *dir = std::getenv("FENNICK_FONT_DIR");
    if (!dir)
        throw std::runtime_error("FENNICK_FONT_DIR is not set; run the test through ctest");
    return dir;
}

std::string readFileBytes(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace fennick::test
