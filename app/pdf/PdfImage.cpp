#include "PdfImage.h"

#include "Deflate.h"
#include "LruCache.h"
#include "core/Logo.h"

#include <png.h>
#include <vector>

namespace fennick {

namespace {
// A stored logo is at most 163840 bytes, but a PNG that small can still claim
// huge dimensions; nothing the logo intake makes comes near this.
constexpr std::size_t maxPixels = 16'000'000;

unsigned readBigEndian16(const unsigned char *p)
{
    return (unsigned(p[0]) << 8) | p[1];
}

std::shared_ptr<const PdfImage> fromJpeg(std::string_view bytes)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.data());
    const std::size_t size = bytes.size();
    bool adobe = false;
    std::size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return nullptr;
        const unsigned char marker = data[pos + 1];
        if (marker == 0xFF) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image, start of scan: no frame header came
            return nullptr;
        const unsigned length = readBigEndian16(data + pos + 2);
        if (length < 2 || pos + 2 + length > size)
            return nullptr;
        const unsigned char *segment = data + pos + 4;
        if (marker == 0xEE && length >= 7 && std::string_view(reinterpret_cast<const char *>(segment), 5) == "Adobe")
            adobe = true;
        const bool startOfFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            if (length < 8)
                return nullptr;
            auto image = std::make_shared<PdfImage>();
            image->height = static_cast<int>(readBigEndian16(segment + 1));
            image->width = static_cast<int>(readBigEndian16(segment + 3));
            image->components = segment[5];
            if (segment[0] != 8 || image->width == 0 || image->height == 0 ||
                (image->components != 1 && image->components != 3 && image->components != 4))
                return nullptr;
            if (std::size_t(image->width) * std::size_t(image->height) > maxPixels)
                return nullptr;
            image->invertedCmyk = adobe && image->components == 4;
            image->filter = "DCTDecode";
            image->data = std::string(bytes);
            return image;
        }
        pos += 2 + length;
    }
    return nullptr;
}

std::shared_ptr<const PdfImage> fromPng(std::string_view bytes)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size()))
        return nullptr;
    if (png.width == 0 || png.height == 0 || std::size_t(png.width) * png.height > maxPixels) {
        png_image_free(&png);
        return nullptr;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return nullptr;
    }
    const std::size_t count = std::size_t(png.width) * png.height;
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
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->components = 3;
    image->filter = "FlateDecode";
    image->data = deflateBytes(rgb);
    if (transparent)
        image->softMask = deflateBytes(alpha);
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
