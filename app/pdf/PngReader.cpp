/*
 * Decodes a PNG held in memory to 8-bit RGBA, calling libpng through a table of function pointers
 * that is bound on first use. The constructor makes libpng's two structs, readHeader checks the
 * chunk lengths, sets the limits and reads up to the image data, and readRgba sets the conversions
 * and decodes the rows. readRgba must follow a readHeader that returned true. An error inside
 * libpng jumps back to the setjmp of whichever of the two is running, which then returns false.
 */
#include "PngReader.h"

#include "SharedLibrary.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace fennick {

#ifdef PNG_READ_SCALE_16_TO_8_SUPPORTED
// readRgba tests the same macro, so the function bound here has to be the one it calls there.
#define FENNICK_PNG_16_TO_8(X) X(png_set_scale_16)
#else
#define FENNICK_PNG_16_TO_8(X) X(png_set_strip_16)
#endif
#define FENNICK_PNG_FUNCTIONS(X)                                                                                       \
    X(png_create_read_struct)                                                                                          \
    X(png_create_info_struct)                                                                                          \
    X(png_destroy_read_struct)                                                                                         \
    X(png_sig_cmp)                                                                                                     \
    X(png_set_longjmp_fn)                                                                                              \
    X(png_longjmp)                                                                                                     \
    X(png_error)                                                                                                       \
    X(png_get_io_ptr)                                                                                                  \
    X(png_set_read_fn)                                                                                                 \
    X(png_set_user_limits)                                                                                             \
    X(png_set_chunk_malloc_max)                                                                                        \
    X(png_set_chunk_cache_max)                                                                                         \
    X(png_read_info)                                                                                                   \
    X(png_get_image_width)                                                                                             \
    X(png_get_image_height)                                                                                            \
    X(png_get_color_type)                                                                                              \
    X(png_get_valid)                                                                                                   \
    X(png_set_expand)                                                                                                  \
    FENNICK_PNG_16_TO_8(X)                                                                                             \
    X(png_set_gray_to_rgb)                                                                                             \
    X(png_set_add_alpha)                                                                                               \
    X(png_set_interlace_handling)                                                                                      \
    X(png_read_update_info)                                                                                            \
    X(png_get_rowbytes)                                                                                                \
    X(png_read_image)

struct LibPng
{
    FENNICK_PNG_FUNCTIONS(FENNICK_LIBRARY_FUNCTION)
};

namespace {
// Only documents with a PNG logo need libpng.
const LibPng *libPng()
{
    // A local static, so loading is tried once and a failure is remembered too: later calls return
    // null without another attempt.
    static const std::optional<LibPng> loaded = FENNICK_LOAD_FUNCTIONS(LibPng, "libpng16.so.16", FENNICK_PNG_FUNCTIONS);
    return loaded ? &*loaded : nullptr;
}

// png.h's png_jmpbuf, through the loaded functions.
#define FENNICK_PNG_JMPBUF(png) (*m_lib->png_set_longjmp_fn((png), longjmp, sizeof(jmp_buf)))

// libpng does not allow its error handler to return. This one drops the message and jumps to the
// setjmp last armed by readHeader or readRgba, which then sees 1 instead of 0.
[[noreturn]] void fail(png_structp png, png_const_charp)
{
    libPng()->png_longjmp(png, 1);
    std::abort(); // png_longjmp does not return
}
void ignore(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep out, png_size_t length)
{
    auto *reader = static_cast<std::pair<std::string_view, std::size_t> *>(libPng()->png_get_io_ptr(png));
    // Compares with what is left instead of adding to the offset, so a huge length cannot overflow
    // the sum. With 100 bytes and 90 read, a request for 11 ends in png_error, which does not
    // return, so the copy below is not reached.
    if (length > reader->first.size() - reader->second)
        libPng()->png_error(png, "read past the end");
    std::memcpy(out, reader->first.data() + reader->second, length);
    reader->second += length;
}
// libpng allocates a chunk's declared length before it reads the data, and
// only warns when that is more than the limit; every chunk up to the end
// marker must therefore fit in the bytes there are.
bool chunksFitInBytes(std::string_view bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    // The chunks start after the 8-byte signature. Each is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte checksum.
    std::size_t pos = 8;
    while (pos + 8 <= bytes.size()) {
        const std::size_t length = (std::size_t(data[pos]) << 24) | (std::size_t(data[pos + 1]) << 16) |
                                   (std::size_t(data[pos + 2]) << 8) | data[pos + 3];
        // The loop condition keeps the first subtraction from wrapping, and the second is
        // evaluated only once the length is known to fit. An empty end chunk at 33 of 45 bytes
        // leaves 4 after its length and type, just enough for the checksum.
        if (length > bytes.size() - pos - 8 || bytes.size() - pos - 8 - length < 4)
            return false;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0)
            return true;
        // 12 covers length, type and checksum: a first chunk with 13 data bytes moves the position
        // from 8 to 33.
        pos += 12 + length;
    }
    return false;
}
} // namespace

bool PngReader::available()
{
    return libPng() != nullptr;
}

PngReader::PngReader(std::string_view bytes) : m_bytes(bytes), m_lib(libPng())
{
    if (!m_lib)
        return;
    // libpng compares the version string with its own and returns null when they are incompatible;
    // m_info then stays null as well, and readHeader refuses to run.
    m_png = m_lib->png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, fail, ignore);
    if (m_png)
        m_info = m_lib->png_create_info_struct(m_png);
}

PngReader::~PngReader()
{
    if (m_lib)
        m_lib->png_destroy_read_struct(&m_png, &m_info, nullptr);
}

bool PngReader::readHeader(std::size_t maxPixels)
{
    if (!m_png || !m_info || m_headerRead)
        return false;
    if (m_bytes.size() < 8 || m_lib->png_sig_cmp(reinterpret_cast<png_const_bytep>(m_bytes.data()), 0, 8) != 0)
        return false;
    if (!chunksFitInBytes(m_bytes))
        return false;
    // Set before libpng reads anything, so a header that fails midway is not tried again on the
    // same structs.
    m_headerRead = true;
    // A member, so that a longjmp leaves nothing of ours on the stack.
    m_io = {m_bytes, 0};
    // Returns 0 when armed and 1 after a jump from fail. It has to come before the calls below,
    // since any of them may raise an error.
    if (setjmp(FENNICK_PNG_JMPBUF(m_png)))
        return false;
    m_lib->png_set_read_fn(m_png, &m_io, readFromMemory);
    // The limits must be in place before png_read_info, which already parses the chunks ahead of
    // the image data.
    m_lib->png_set_user_limits(m_png, maxSide, maxSide);
    m_lib->png_set_chunk_malloc_max(m_png, maxChunkBytes);
    m_lib->png_set_chunk_cache_max(m_png, 256);
    m_lib->png_read_info(m_png, m_info);
    m_width = m_lib->png_get_image_width(m_png, m_info);
    m_height = m_lib->png_get_image_height(m_png, m_info);
    if (m_width == 0 || m_height == 0 || std::size_t(m_width) * m_height > maxPixels)
        return false;
    const int colorType = m_lib->png_get_color_type(m_png, m_info);
    // Palette, grey and RGB images can be transparent through tRNS alone, which the colour type
    // does not show.
    m_alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0 || m_lib->png_get_valid(m_png, m_info, PNG_INFO_tRNS) != 0;
    return true;
}

bool PngReader::readRgba(unsigned char *pixels, std::size_t stride)
{
    if (!m_headerRead || m_width == 0 || stride < std::size_t(m_width) * 4)
        return false;
    // Built before setjmp and left unchanged after it, so the vector is intact after a jump and is
    // freed on return.
    std::vector<png_bytep> rows(m_height);
    for (std::uint32_t y = 0; y < m_height; ++y)
        rows[y] = pixels + std::size_t(y) * stride;
    // Armed again because the jump target set in readHeader belongs to a call that has returned.
    if (setjmp(FENNICK_PNG_JMPBUF(m_png)))
        return false;
    m_lib->png_set_expand(m_png); // palette and low bit depths to 8 bits, tRNS to alpha
#ifdef PNG_READ_SCALE_16_TO_8_SUPPORTED
    m_lib->png_set_scale_16(m_png);
#else
    m_lib->png_set_strip_16(m_png);
#endif
    m_lib->png_set_gray_to_rgb(m_png);
    // Adds an opaque alpha byte after the colours where the image has none; existing alpha is
    // kept.
    m_lib->png_set_add_alpha(m_png, 0xFF, PNG_FILLER_AFTER);
    m_lib->png_set_interlace_handling(m_png);
    m_lib->png_read_update_info(m_png, m_info);
    // The rows must now be four bytes per pixel, 1200 for a width of 300. Any other length would
    // not match the stride checked above.
    if (m_lib->png_get_rowbytes(m_png, m_info) != std::size_t(m_width) * 4)
        return false;
    m_lib->png_read_image(m_png, rows.data());
    return true;
}

} // namespace fennick
