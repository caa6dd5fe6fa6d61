/*
 * Builds single-colour icons in one of two ways, chosen at compile time: from alpha masks when
 * FENNICK_ICON_MASKS lists their sizes, else by rendering recoloured SVG text. Both give a pixmap
 * of the logical size times the device pixel ratio, and icon() works on top of either.
 */
#include "MaterialIcon.h"

#include <QFile>
#include <QPainter>

#include <iterator>

#ifdef FENNICK_ICON_MASKS
#include <QImage>
#else
#include <QSvgRenderer>
#endif

namespace fennick {

#ifdef FENNICK_ICON_MASKS
namespace {
// The sizes the build drew (kit/CMakeLists.txt), smallest first.
constexpr int maskSizes[] = {FENNICK_ICON_MASKS};

QImage mask(const QString &name, int pixels)
{
    // Used when no mask is large enough: the largest is then scaled up. This and the search below
    // rely on the ascending order.
    int size = maskSizes[std::size(maskSizes) - 1];
    for (int candidate : maskSizes) {
        if (candidate >= pixels) {
            size = candidate;
            break;
        }
    }
    QImage image(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size));
    return image.isNull() || size == pixels
               ? image
               : image.scaled(pixels, pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
} // namespace

QPixmap MaterialIcon::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    // Size 24 at ratio 1.5 needs 36 pixels.
    const int pixels = qMax(1, qRound(size * devicePixelRatio));
    QImage image = mask(name, pixels).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        // A missing mask yields a transparent icon of the right size.
        image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
    }
    {
        // The mask's coverage, in the colour.
        QPainter painter(&image);
        // SourceIn keeps the colour only as far as the mask is opaque: a half-covered pixel gets
        // half the colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(std::move(image));
    pixmap.setDevicePixelRatio(devicePixelRatio);
    return pixmap;
}
#else

QByteArray MaterialIcon::svg(const QString &name, const QColor &color)
{
    QFile file(QStringLiteral(":/icons/") + name + QStringLiteral(".svg"));
    QByteArray svg;
    if (file.open(QIODevice::ReadOnly))
        svg = file.readAll();
    // The icons are single-path shapes: fill them with the wanted colour.
    svg.replace("<svg ", "<svg fill=\"" + color.name().toLatin1() + "\" ");
    return svg;
}

QPixmap MaterialIcon::pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio)
{
    QSvgRenderer renderer(svg(name, color));
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    // Set before the painter starts, so that it draws in logical units and the size by size
    // rectangle fills the pixmap.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}
#endif

QIcon MaterialIcon::icon(const QString &name, const QColor &color, int size)
{
    // Size 24 gives pixmaps of 24 and 48 pixels, for normal and double-density screens.
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0));
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}

} // namespace fennick
