/*
 * Decodes a logo and re-encodes it small enough to store. The leading bytes choose the decoder,
 * and pixel limits are checked before the pixels are decoded. The result is then tried at
 * shrinking sizes, as PNG first and, for opaque images, as JPEG next, until one fits.
 * normalizeLogo() wraps this for callers that need no failure reason.
 */
#include "LogoNormalizer.h"

#include "pdf/JpegStructure.h"
#include "pdf/PngReader.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <png.h>

namespace fennick {

QByteArray encodePngPaeth(const QImage &source)
{
    const bool alpha = source.hasAlphaChannel();
    // Both formats hold 8-bit channels in the byte order libpng expects, so rows can be passed on
    // without repacking.
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    QByteArray out;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    // libpng reports errors by jumping back here. Both structs are made before this point and not
    // reassigned after it, so they can be freed; the partial output is dropped and an empty array
    // means failure.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QByteArray *>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char *>(data), qsizetype(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(image.width()), png_uint_32(image.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_PAETH);
    png_set_compression_level(png, 9);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

namespace {
QImage decodePng(const QByteArray &bytes)
{
    PngReader reader(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (!reader.readHeader(std::size_t(maxLogoPixels)))
        return {};
    // Four bytes per pixel in both cases, to match readRgba(). The RGBX format makes
    // hasAlphaChannel() false for an opaque image, which keeps the JPEG fallback open to it.
    QImage image(int(reader.width()), int(reader.height()),
                 reader.hasAlpha() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull() || !reader.readRgba(image.bits(), std::size_t(image.bytesPerLine())))
        return {};
    return image;
}

// JPEG (checked whole first) and WebP through Qt's readers, which apply the
// EXIF orientation.
QImage decodeWithQt(const QByteArray &bytes, const char *format)
{
    if (qstrcmp(format, "jpeg") == 0) {
        const auto jpeg = readJpegStructure(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        if (!jpeg || jpeg->width == 0 || jpeg->height == 0 || qint64(jpeg->width) * jpeg->height > maxLogoPixels)
            return {};
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    // For WebP this is the only size check before decoding. The product is taken in 64 bits so
    // that large sides cannot overflow it.
    const QSize header = reader.size(); // before any pixel is decoded
    if (!header.isValid() || header.isEmpty() || qint64(header.width()) * header.height() > maxLogoPixels)
        return {};
    reader.setAutoTransform(true);
    return reader.read();
}

QImage decode(const QByteArray &bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return decodePng(bytes);
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return decodeWithQt(bytes, "jpeg");
    // A RIFF file names its content type in bytes 8 to 11, after a four-byte length.
    if (bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP")
        return decodeWithQt(bytes, "webp");
    return {}; // GIF, BMP, TIFF, anything else
}
} // namespace

std::variant<QByteArray, LogoFailure> normalizeLogoImage(const QByteArray &bytes)
{
    const QImage oriented = decode(bytes);
    if (oriented.isNull())
        return LogoFailure::unsupported;
    // Each round scales from the full image, so losses do not add up. A 1200 by 300 logo is tried
    // at 600 by 150, then 400 by 100; one already within the target keeps its size.
    for (const int target : {600, 400, 300, 200}) {
        const int longer = std::max(oriented.width(), oriented.height());
        QImage sized = oriented;
        if (longer > target) {
            const int width = int(qint64(oriented.width()) * target / longer);
            const int height = int(qint64(oriented.height()) * target / longer);
            // Integer division can bring the shorter side to nothing: 3000 by 2 at target 600
            // gives a height of 1200 / 3000 = 0.
            if (width == 0 || height == 0)
                return LogoFailure::unscalable; // and smaller targets only more so
            sized = oriented.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation); // nearest neighbour
        }
        const QByteArray png = encodePngPaeth(sized);
        if (!png.isEmpty() && png.size() <= maxStoredLogoBytes)
            return png;
        // A transparent image goes on to the next smaller size, and fails as unsupported if its
        // PNG fits at none.
        if (sized.hasAlphaChannel())
            continue; // transparency is never stored as JPEG
        QByteArray jpeg;
        QBuffer jpegBuffer(&jpeg);
        jpegBuffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&jpegBuffer, "jpeg");
        writer.setQuality(88);
        if (writer.write(sized.convertToFormat(QImage::Format_RGB888)) && jpeg.size() <= maxStoredLogoBytes)
            return jpeg;
    }
    return LogoFailure::unsupported; // no size fits
}

std::optional<QByteArray> normalizeLogo(const QByteArray &bytes)
{
    auto result = normalizeLogoImage(bytes);
    if (auto *image = std::get_if<QByteArray>(&result))
        return std::move(*image);
    return std::nullopt;
}

// The limit is static in Qt and so applies to every QImageReader in the process, not just to
// logos.
void setImageAllocationLimit()
{
    QImageReader::setAllocationLimit(logoAllocationLimitMb);
}

} // namespace fennick
