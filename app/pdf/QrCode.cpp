/*
 * Makes QR symbols through libqrencode, loaded at run time. Encoding copies the modules into a bit
 * grid, then sweeps the grid once into rectangles covering its dark modules. The cached path runs
 * the same encoding and shares the finished symbol read-only.
 */
#include "QrCode.h"

#include "ComposeError.h"
#include "LruCache.h"
#include "SharedLibrary.h"

#include <map>
#include <memory>
#include <qrencode.h>

namespace fennick {

namespace {
// One list serves twice: it declares the members of QrEncode and names the functions to load, so
// the two cannot drift apart.
#define FENNICK_QRENCODE_FUNCTIONS(X)                                                                                  \
    X(QRcode_encodeData)                                                                                               \
    X(QRcode_free)

struct QrEncode
{
    FENNICK_QRENCODE_FUNCTIONS(FENNICK_LIBRARY_FUNCTION)
};

const QrEncode &qrEncode()
{
    // A static local, so loading is tried once; a failure is remembered and every later call
    // throws as well.
    static const std::optional<QrEncode> loaded =
        FENNICK_LOAD_FUNCTIONS(QrEncode, "libqrencode.so.4", FENNICK_QRENCODE_FUNCTIONS);
    if (!loaded)
        throw ComposeError("The payment QR code cannot be made: libqrencode cannot be loaded.");
    return *loaded;
}
} // namespace

QrCode QrCode::encode(std::string_view bytes)
{
    const QrEncode &qr = qrEncode();
    const std::unique_ptr<QRcode, void (*)(QRcode *)> symbol(
        qr.QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char *>(bytes.data()), 0, QR_ECLEVEL_M),
        qr.QRcode_free);
    if (!symbol)
        throw ComposeError("The payment QR code cannot hold " + std::to_string(bytes.size()) + " bytes.",
                           ComposeError::Reason::textLimit);
    QrCode code;
    code.m_size = symbol->width;
    code.m_version = symbol->version;
    const std::size_t count = std::size_t(symbol->width) * std::size_t(symbol->width);
    code.m_dark.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        code.m_dark[i] = (symbol->data[i] & 1) != 0; // the other bits describe the module's role
    code.m_rects = code.sweep();
    return code;
}

namespace {
LruCache<std::string, QrCode> codeCache(8);
}

std::shared_ptr<const QrCode> QrCode::cached(const std::string &bytes)
{
    return codeCache.get(bytes, [&] { return std::make_shared<const QrCode>(encode(bytes)); });
}

void QrCode::clearCache()
{
    codeCache.clear();
}

std::vector<GridRect> QrCode::sweep() const
{
    std::vector<GridRect> done;
    // Rectangles still growing downwards, by the run (x, width) they continue.
    std::map<std::pair<int, int>, GridRect> open;
    // One pass beyond the last row finds no runs, so every rectangle still open moves to done.
    for (int y = 0; y <= m_size; ++y) {
        std::map<std::pair<int, int>, GridRect> next;
        for (int x = 0; y < m_size && x < m_size;) {
            if (!dark(x, y)) {
                ++x;
                continue;
            }
            int end = x;
            while (end < m_size && dark(end, y))
                ++end;
            // A run continues a rectangle only with the same x and width. A row dark at 0 to 6
            // opens (0, 7); if the next row is dark at 0 and 6 only, (0, 7) closes with height 1
            // and (0, 1) and (6, 1) open.
            const std::pair<int, int> run{x, end - x};
            const auto found = open.find(run);
            if (found != open.end()) {
                GridRect rect = found->second;
                ++rect.height;
                next.emplace(run, rect);
                // What stays in open after the row are the rectangles it did not continue.
                open.erase(found);
            } else {
                next.emplace(run, GridRect{x, y, end - x, 1});
            }
            x = end;
        }
        for (const auto &[run, rect] : open)
            done.push_back(rect);
        open = std::move(next);
    }
    return done;
}

} // namespace fennick
