#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// A rectangle on a grid, in whole modules.
struct GridRect
{
    int x = 0, y = 0, width = 0, height = 0;

    friend bool operator==(const GridRect &, const GridRect &) = default;
};

// A QR code symbol: the module grid that libqrencode makes of some bytes,
// without its quiet zone.
class QrCode
{
public:
    // Encodes the bytes in byte mode with error correction level M, in the
    // smallest version they fit. Throws ComposeError when they do not fit.
    static QrCode encode(std::string_view bytes);
    // The same, from a small cache keyed by the bytes: the preview composes
    // the same code again after every keystroke elsewhere.
    static std::shared_ptr<const QrCode> cached(const std::string &bytes);
    static void clearCache();

    int size() const { return m_size; } // modules per side
    int version() const { return m_version; }
    bool dark(int x, int y) const { return m_dark[std::size_t(y) * std::size_t(m_size) + std::size_t(x)]; }

    // The dark modules as few rectangles as a simple sweep finds: runs along
    // each row, stacked with identical runs of the rows below. They cover
    // every dark module exactly once.
    const std::vector<GridRect> &darkRectangles() const { return m_rects; }

private:
    std::vector<GridRect> sweep() const;

    int m_size = 0;
    int m_version = 0;
    std::vector<bool> m_dark;
    std::vector<GridRect> m_rects;
};

} // namespace fennick
