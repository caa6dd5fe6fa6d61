#include "PdfImage.h"

#include "ComposeError.h"
#include "Deflate.h"
#include "JpegStructure.h"
#include "LruCache.h"
#include "PngReader.h"
#include "core/Logo.h"

#include <vector>

namespace fennick {

namespace {
// A stored logo is at most 163840 bytes, but a PNG that small can still claim
// huge dimensions. The intake stores at most 600 x 600; decoding and
// deflating a million pixels keeps a cold composition within a frame or
// two, sixteen million would take half a second and 180 MB.
constexpr std::size_t maxPixels = 1024 * 1024;

std::shared_ptr<const PdfImage> fromJpeg(std::string_view bytes)
{
    const auto jpeg = readJpegStructure(bytes);
    if (!jpeg || jpeg->precision != 8 || jpeg->width == 0 || jpeg->height == 0 ||
        (jpeg->components != 1 && jpeg->components != 3 && jpeg->components != 4))
        return nullptr;
    if (std::size_t(jpeg->width) * std::size_t(jpeg->height) > maxPixels)
        return nullptr;
    auto image = std::make_shared<PdfImage>();
    image->width = jpeg->width;
    image->height = jpeg->height;
    image->components = jpeg->components;
    image->invertedCmyk = jpeg->adobe && jpeg->components == 4;
    image->filter = "DCTDecode";
    image->data = std::string(bytes);
    return image;
}

std::shared_ptr<const PdfImage> fromPng(std::string_view bytes)
{
    if (!PngReader::available())
        throw ComposeError("The PNG logo cannot be read: libpng cannot be loaded.");
    PngReader png(bytes);
    if (!png.readHeader(maxPixels))
        return nullptr;
    const std::size_t count = std::size_t(png.width()) * png.height();
    std::vector<unsigned char> pixels(count * 4);
    if (!png.readRgba(pixels.data(), std::size_t(png.width()) * 4))
        return nullptr;
    std::string rgb(count * 3, '\0');
    std::string alpha(count, '\0');
    bool transparent = false;
    for (std::size_t i = 0; i < count; ++i) {
        rgb[i * 3] = static_cast<char>(pixels[i * 4]);
        rgb[i * 3 + 1] = static_cast<char>(pixels[i * 4 + 1]);
        rgb[i * 3 + 2] = static_cast<char>(pixels[i * 4 + 2]);
        alpha[i] = static_cast<char>(pixels[i * 4 + 3]);
        transparent = transparent || pixels[i * 4 + 3] != 0xFF;
    }
    auto image = std::make_shared<PdfImage>();
    image->width = static_cast<int>(png.width());
    image->height = static_cast<int>(png.height());
    image->components = 3;
    image->filter = "FlateDecode";
    image->data = deflateBytes(rgb);
    if (transparent) {
        image->softMask = deflateBytes(alpha);
        for (std::size_t i = 0; i < count * 3; ++i) {
            const unsigned a = pixels[i / 3 * 4 + 3];
            rgb[i] = static_cast<char>((pixels[i / 3 * 4 + i % 3] * a + 255 * (255 - a) + 127) / 255);
        }
        image->onWhite = deflateBytes(rgb);
    }
    return image;
}
} // namespace

std::shared_ptr<const PdfImage> PdfImage::fromEncoded(std::string_view bytes)
{
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xFF\xD8\xFF")
        return fromJpeg(bytes);
    if (bytes.size() >= 8 && bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n")
        return fromPng(bytes);
    return nullptr;
}

namespace {
// The logo rarely changes while the user types: decode it once. A logo that
// does not decode is cached as "none" too.
struct LogoEntry
{
    std::shared_ptr<const PdfImage> image;
};
LruCache<std::string, LogoEntry> logoCache(4);
} // namespace

void PdfImage::clearCache()
{
    logoCache.clear();
}

std::shared_ptr<const PdfImage> PdfImage::fromLogo(const std::string &base64Text)
{
    if (base64Text.empty())
        return nullptr;
    const auto entry = logoCache.get(base64Text, [&] {
        const auto bytes = decodeBase64(base64Text);
        return std::make_shared<const LogoEntry>(LogoEntry{bytes ? fromEncoded(*bytes) : nullptr});
    });
    return entry->image;
}

} // namespace fennick
