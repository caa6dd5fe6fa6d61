#pragma once

#include <filesystem>
#include <string>

namespace fennick::test {

// The temporary HOME that the test main made for this process; every
// per-user folder (data, config, cache, runtime) lies inside it.
std::filesystem::path testHome();

// The folder of the four Public Sans files in the build tree.
std::filesystem::path fontDir();

// Reads a whole file, or fails the calling test.
std::string readFileBytes(const std::filesystem::path &path);

} // namespace fennick::test
