/*
 * Passes addresses through one replaceable function, a static that starts as the QDesktopServices
 * call; a replacement stays in force until another is set.
 */
#include "UrlOpener.h"

#include <QDesktopServices>

namespace fennick {

namespace {
std::function<void(const QUrl &)> &opener()
{
    static std::function<void(const QUrl &)> current = [](const QUrl &url) { QDesktopServices::openUrl(url); };
    return current;
}
} // namespace

void UrlOpener::open(const QUrl &url)
{
    opener()(url);
}
void UrlOpener::setForTests(std::function<void(const QUrl &)> replacement)
{
    opener() = std::move(replacement);
}

} // namespace fennick
