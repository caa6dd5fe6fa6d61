#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace fennick {

// The Material icons compiled into the resources (":/icons/<name>.svg", the
// rounded set), drawn in one colour. Where the toolkit has no SVG renderer
// (the Windows build), the build draws each icon once into alpha masks of
// the common sizes (":/icons/<name>-<pixels>.png"), which are filled with
// the colour and scaled from the nearest larger one.
class MaterialIcon
{
public:
#ifndef FENNICK_ICON_MASKS
    // The icon's SVG text, filled with `color`.
    static QByteArray svg(const QString &name, const QColor &color);
#endif
    static QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size = 24);
};

} // namespace fennick
