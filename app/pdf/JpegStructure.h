#pragma once

#include <optional>
#include <string_view>

namespace fennick {

// What the markers of a baseline or progressive JPEG say, read without
// decoding a pixel.
struct JpegStructure
{
    int width = 0;
    int height = 0;
    int components = 0; // 1 gray, 3 YCbCr or RGB, 4 CMYK
    int precision = 8;  // bits per sample
    bool adobe = false; // an Adobe APP14 segment (its CMYK is stored inverted)
};

// Walks the segments from the start of image through every scan to the end
// of image. Nothing when the bytes are not a JPEG, a segment runs past the
// end, no frame header comes before the first scan, or the data ends before
// the end-of-image marker (a file cut short decodes to a grey remainder).
std::optional<JpegStructure> readJpegStructure(std::string_view bytes);

} // namespace fennick
