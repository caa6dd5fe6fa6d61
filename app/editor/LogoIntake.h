#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace fennick {

class Translator;
class Workspace;

inline constexpr qint64 maxLogoFileBytes = 153600;   // 150 KB, as the hint says
inline constexpr qint64 maxStoredLogoBytes = 163840; // what the document keeps
inline constexpr qint64 maxLogoPixels = 25000000;

// Turns a picked image into what the document stores: JPEG, PNG or WebP by
// content (never by name), at most 25 000 000 pixels read from the header
// before any pixel is decoded, turned upright by its EXIF orientation, then
// scaled down (nearest neighbour, from the full-size image each time) to 600,
// 400, 300 or 200 pixels on its longer side until it fits in 163840 bytes as
// PNG (Paeth filter on every row, level 9) or, when it has no transparency,
// as JPEG at quality 88. Nothing when no size fits or the bytes are no image.
std::optional<QByteArray> normalizeLogo(const QByteArray &bytes);

// PNG with the Paeth filter on every row at compression level 9, through
// libpng (Qt's writer cannot choose the filter).
QByteArray encodePngPaeth(const class QImage &image);

// Size check, normalisation on a worker, and on success the Base64 text in
// the document that is current when the worker returns. The message to
// show, or nothing on success.
QCoro::Task<std::optional<QString>> applyLogo(Workspace &workspace, Translator &translator, QByteArray bytes);

} // namespace fennick
