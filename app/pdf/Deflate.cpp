#include "Deflate.h"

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
    std::string out(libdeflate_zlib_compress_bound(compressor.get(), data.size()), '\0');
    const std::size_t size =
        libdeflate_zlib_compress(compressor.get(), data.data(), data.size(), out.data(), out.size());
    out.resize(size);
    return out;
}

} // namespace fennick
