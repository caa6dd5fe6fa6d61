#include "Deflate.h"

#include <algorithm>
#include <libdeflate.h>
#include <memory>
#include <new>

namespace fennick {

std::string deflateBytes(std::string_view data, int level)
{
    struct Free
    {
        void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
    };
    // A compressor holds large tables; keep one per thread and level.
    thread_local std::unique_ptr<libdeflate_compressor, Free> compressors[13];
    auto &compressor = compressors[level];
    if (!compressor)
        compressor.reset(libdeflate_alloc_compressor(level));
    if (!compressor)
        throw std::bad_alloc();
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), data.size());
    // Compressed into a buffer kept per thread, then copied at its size: a
    // string of the bound's size was zeroed first, twice what the output
    // needs, in pages a short run had not touched yet, and what the caches
    // kept of it was twice the size too.
    constexpr std::size_t keptBuffer = 1 << 20;
    if (bound <= keptBuffer) {
        thread_local std::unique_ptr<char[]> buffer;
        thread_local std::size_t capacity = 0;
        if (capacity < bound) {
            buffer.reset(new char[bound]);
            capacity = bound;
        }
        const std::size_t size =
            libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), buffer.get(), capacity);
        return std::string(buffer.get(), size);
    }
    std::string out(bound, '\0');
    out.resize(libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size()));
    return out;
}

std::optional<std::string> inflateBytes(std::string_view data, std::size_t size)
{
    struct Free
    {
        void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
    };
    thread_local std::unique_ptr<libdeflate_decompressor, Free> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        throw std::bad_alloc();
    std::string out(size, '\0');
    std::size_t written = 0;
    if (libdeflate_zlib_decompress(decompressor.get(), data.data(), data.size(), out.data(), out.size(), &written) !=
            LIBDEFLATE_SUCCESS ||
        written != size)
        return std::nullopt;
    return out;
}

std::optional<std::string> inflateBytesAtMost(std::string_view data, std::size_t limit)
{
    struct Free
    {
        void operator()(libdeflate_decompressor *d) const { libdeflate_free_decompressor(d); }
    };
    thread_local std::unique_ptr<libdeflate_decompressor, Free> decompressor(libdeflate_alloc_decompressor());
    if (!decompressor)
        throw std::bad_alloc();
    std::size_t capacity = std::min(limit, std::max<std::size_t>(data.size() * 4, 4096));
    for (;;) {
        std::string out(capacity, '\0');
        std::size_t written = 0;
        const libdeflate_result result =
            libdeflate_zlib_decompress(decompressor.get(), data.data(), data.size(), out.data(), out.size(), &written);
        if (result == LIBDEFLATE_SUCCESS) {
            out.resize(written);
            return out;
        }
        if (result != LIBDEFLATE_INSUFFICIENT_SPACE || capacity == limit)
            return std::nullopt;
        capacity = std::min(limit, capacity * 2);
    }
}

} // namespace fennick
