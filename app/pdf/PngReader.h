#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

struct png_struct_def;
struct png_info_def;

namespace fennick {

struct LibPng;

// Decodes a PNG held in memory through libpng with bounds on everything the
// file may claim: width and height, and how much memory any one chunk may
// make libpng allocate: every chunk must fit in the bytes given, and a
// compressed chunk that expands past 1 MiB is dropped. Pixels come out as 8-bit RGBA whatever the file
// holds; chunks after the image data are never read. Silent: libpng's
// errors and warnings go nowhere.
class PngReader
{
public:
    static constexpr std::size_t maxChunkBytes = 1 << 20; // a colour profile or text is far smaller
    static constexpr std::uint32_t maxSide = 100000;

    // Whether libpng could be loaded; without it no PNG is read.
    static bool available();

    // The bytes must outlive the reader.
    explicit PngReader(std::string_view bytes);
    ~PngReader();
    PngReader(const PngReader &) = delete;
    PngReader &operator=(const PngReader &) = delete;

    // Reads the header; false when the bytes are not a PNG libpng accepts, a
    // chunk claims more bytes than follow it, there is no end chunk, or
    // width x height is more than maxPixels. No pixel is decoded yet.
    bool readHeader(std::size_t maxPixels);
    std::uint32_t width() const { return m_width; }
    std::uint32_t height() const { return m_height; }
    // An alpha channel, or a transparent colour (tRNS).
    bool hasAlpha() const { return m_alpha; }

    // Decodes every row as RGBA into `pixels`, `stride` bytes from one row to
    // the next (at least width x 4). False when the image data is damaged or
    // ends early; the buffer then holds whatever was decoded.
    bool readRgba(unsigned char *pixels, std::size_t stride);

private:
    std::string_view m_bytes;
    const LibPng *m_lib;                           // null when libpng cannot be loaded
    std::pair<std::string_view, std::size_t> m_io; // the bytes and how far libpng has read
    png_struct_def *m_png = nullptr;
    png_info_def *m_info = nullptr;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    bool m_alpha = false;
    bool m_headerRead = false;
};

} // namespace fennick
