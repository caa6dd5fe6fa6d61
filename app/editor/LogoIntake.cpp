#include "LogoIntake.h"

#include "core/Logo.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QBuffer>
#include <QCoro/QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <png.h>

namespace fennick {

QByteArray encodePngPaeth(const QImage &source)
{
    const bool alpha = source.hasAlphaChannel();
    const QImage image = source.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    QByteArray out;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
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

std::optional<QByteArray> normalizeLogo(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    if (format != "jpeg" && format != "png" && format != "webp")
        return std::nullopt;
    const QSize header = reader.size(); // before any pixel is decoded
    if (!header.isValid() || qint64(header.width()) * header.height() > maxLogoPixels)
        return std::nullopt;
    QImageReader::setAllocationLimit(256); // MB: 25 000 000 pixels at 4 bytes fit
    reader.setAutoTransform(true);         // EXIF orientation
    const QImage oriented = reader.read();
    if (oriented.isNull())
        return std::nullopt;
    for (const int target : {600, 400, 300, 200}) {
        const int longer = std::max(oriented.width(), oriented.height());
        QImage sized = oriented;
        if (longer > target) {
            const int width = int(qint64(oriented.width()) * target / longer);
            const int height = int(qint64(oriented.height()) * target / longer);
            sized = oriented.scaled(std::max(1, width), std::max(1, height), Qt::IgnoreAspectRatio,
                                    Qt::FastTransformation); // nearest neighbour
        }
        const QByteArray png = encodePngPaeth(sized);
        if (!png.isEmpty() && png.size() <= maxStoredLogoBytes)
            return png;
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
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> applyLogo(Workspace &workspace, Translator &translator, QByteArray bytes)
{
    if (bytes.size() > maxLogoFileBytes)
        co_return translator.tr("Logo must be 150 KB or smaller.");
    QPointer<Workspace> alive(&workspace);
    auto normalising = QtConcurrent::run([bytes] { return normalizeLogo(bytes); });
    const std::optional<QByteArray> image = co_await normalising;
    if (!image)
        co_return translator.tr("Use a PNG, JPG or WebP logo.");
    if (!alive)
        co_return std::nullopt;
    // Whatever document is current now gets the logo.
    workspace.document().logo = encodeBase64(std::string_view(image->constData(), std::size_t(image->size())));
    workspace.markEdited(Workspace::Edit::step);
    co_return std::nullopt;
}

} // namespace fennick
