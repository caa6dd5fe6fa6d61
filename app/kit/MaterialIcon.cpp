/*
 * Renders the SVG icons in the program's resources in one colour: svg() writes the colour into the
 * markup, pixmap() draws it and icon() bundles two resolutions.
 */
#include "MaterialIcon.h"

#include <QFile>
#include <QPainter>
#include <QSvgRenderer>

namespace fennick {

// A name without a resource gives empty markup, and so a fully transparent pixmap. The colour's
// alpha is dropped, as name() gives #rrggbb.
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
    // Size 24 at ratio 2 allocates 48 by 48 pixels, while the painter still works in 24 by 24
    // units.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.fill(Qt::transparent);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon MaterialIcon::icon(const QString &name, const QColor &color, int size)
{
    QIcon icon;
    icon.addPixmap(pixmap(name, color, size, 1.0));
    icon.addPixmap(pixmap(name, color, size, 2.0));
    return icon;
}

} // namespace fennick
