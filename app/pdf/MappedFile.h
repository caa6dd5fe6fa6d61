#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

namespace fennick {

// A file mapped read-only into memory: the large fallback font collections
// are used a few glyphs at a time, so only the pages read are loaded.
class MappedFile
{
public:
    // Nothing when the file cannot be opened or mapped, or is empty.
    static std::shared_ptr<const MappedFile> open(const std::filesystem::path &path);
    ~MappedFile();
    MappedFile(const MappedFile &) = delete;
    MappedFile &operator=(const MappedFile &) = delete;

    std::string_view bytes() const { return {static_cast<const char *>(m_data), m_size}; }

private:
    MappedFile(const void *data, std::size_t size) : m_data(data), m_size(size) {}
    const void *m_data;
    std::size_t m_size;
};

} // namespace fennick
