#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <variant>

class QImage;

namespace fennick {

inline constexpr qint64 maxLogoFileBytes = 153600;   // 150 KB, as the hint says
inline constexpr qint64 maxStoredLogoBytes = 163840; // what the document keeps
inline constexpr qint64 maxLogoPixels = 25000000;
// What one decoded image may take (Qt's reader refuses more): 25 000 000
// pixels at four bytes each, with room to spare.
inline constexpr int logoAllocationLimitMb = 256;

// Why a picked file gives no logo: it is no JPEG, PNG or WebP the decoders
// accept (a message says so), or the image cannot be scaled to a stored size
// (one side would become zero pixels; no message).
enum class LogoFailure
{
    unsupported,
    unscalable,
};

// Turns a picked image into what the document stores: JPEG, PNG or WebP by
// content (never by name), at most 25 000 000 pixels read from the header
// before any pixel is decoded, turned upright by its EXIF orientation, then
// scaled down (nearest neighbour, from the full-size image each time) to 600,
// 400, 300 or 200 pixels on its longer side until it fits in 163840 bytes as
// PNG (Paeth filter on every row, level 9) or, when it has no transparency,
// as JPEG at quality 88.
//
// PNGs are decoded through libpng with bounded chunks (PngReader), never by
// Qt's PNG reader, which lets a chunk claim gigabytes; a JPEG whose data ends
// before its end marker is refused. Plain C++ without coroutines, so that the
// fuzzer can instrument it; safe to run on any thread.
std::variant<QByteArray, LogoFailure> normalizeLogoImage(const QByteArray &bytes);
// The same, with nothing for either failure.
std::optional<QByteArray> normalizeLogo(const QByteArray &bytes);

// PNG with the Paeth filter on every row at compression level 9, through
// libpng (Qt's writer cannot choose the filter).
QByteArray encodePngPaeth(const QImage &image);

// Sets the process-wide limit of Qt's image readers. Once, at start-up, on
// the main thread: the limit is one global that readers on workers read.
void setImageAllocationLimit();

} // namespace fennick
