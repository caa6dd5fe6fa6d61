#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

namespace fennick {

// The Material icons compiled into the resources (":/icons/<name>.svg", the
// rounded set), drawn in one colour.
class MaterialIcon
{
public:
    // The icon's SVG text, filled with `color`.
    static QByteArray svg(const QString &name, const QColor &color);
    static QPixmap pixmap(const QString &name, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    static QIcon icon(const QString &name, const QColor &color, int size = 24);
};

} // namespace fennick
