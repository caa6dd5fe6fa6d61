#pragma once

#include <QSizeF>
#include <QVector>

#include <memory>

namespace fennick {

// A PDF opened by the rasteriser: its page count (1 to 60) and each page's
// size in points. The document itself lives on the rasteriser's worker.
struct RasterDocument
{
    quint64 id = 0;
    QVector<QSizeF> pageSizes;
    std::shared_ptr<bool> closed = std::make_shared<bool>(false);

    int pageCount() const { return int(pageSizes.size()); }
};

inline int pageCount(const RasterDocument &doc)
{
    return doc.pageCount();
}
inline QSizeF pageSize(const RasterDocument &doc, int index)
{
    return doc.pageSizes.value(index);
}

} // namespace fennick
