/*
 * Walks the marker segments of a JPEG in memory, decoding no pixels, to collect the size,
 * precision and component count from the first frame header and note an Adobe segment. It gives a
 * result only on reaching the end-of-image marker after a frame header; data that breaks off or
 * breaks the segment layout before that gives nothing.
 */
#include "JpegStructure.h"

#include <cstddef>

namespace fennick {

namespace {
unsigned bigEndian16(const unsigned char *p)
{
    // High byte first: 0x01 0x2C gives 300.
    return (unsigned(p[0]) << 8) | p[1];
}
} // namespace

std::optional<JpegStructure> readJpegStructure(std::string_view bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t size = bytes.size();
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return std::nullopt;
    JpegStructure result;
    bool frameSeen = false;
    std::size_t pos = 2;
    while (pos + 2 <= size) {
        if (data[pos] != 0xFF)
            return std::nullopt;
        const unsigned char marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xD9) // end of image
            return frameSeen ? std::optional(result) : std::nullopt;
        // These markers stand alone; reading a length after them would take unrelated bytes for
        // one.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (pos + 4 > size)
            return std::nullopt;
        const unsigned length = bigEndian16(data + pos + 2);
        // The length counts its own two bytes but not the marker's, so less than 2 is malformed.
        // Checking the end here keeps the segment reads below in bounds.
        if (length < 2 || pos + 2 + length > size)
            return std::nullopt;
        const unsigned char *segment = data + pos + 4;
        if (marker == 0xEE && length >= 7 && std::string_view(reinterpret_cast<const char *>(segment), 5) == "Adobe")
            result.adobe = true;
        // The three excluded codes lie in the range but carry tables or are reserved.
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame && !frameSeen) {
            // Two length bytes plus the six read below.
            if (length < 8)
                return std::nullopt;
            result.precision = segment[0];
            result.height = static_cast<int>(bigEndian16(segment + 1));
            result.width = static_cast<int>(bigEndian16(segment + 3));
            result.components = segment[5];
            frameSeen = true;
        }
        pos += 2 + length;
        if (marker == 0xDA) { // start of scan: entropy-coded data up to the next marker
            if (!frameSeen)
                return std::nullopt;
            // Scan data has no length, so its end is found by searching for the next real marker.
            // Progressive files then continue with further tables and scans in the outer loop.
            while (pos + 1 < size) {
                if (data[pos] != 0xFF) {
                    ++pos;
                    continue;
                }
                const unsigned char next = data[pos + 1];
                if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) { // stuffed byte, restart marker
                    pos += 2;
                    continue;
                }
                if (next == 0xFF) { // fill byte before a marker
                    ++pos;
                    continue;
                }
                break; // the next segment
            }
            if (pos + 1 >= size)
                return std::nullopt; // the scan runs to the end: cut short
        }
    }
    // Fewer than two bytes were left and no end marker was met.
    return std::nullopt;
}

} // namespace fennick
