// fennick: the desktop program.
#include "Startup.h"
#include "editor/LogoNormalizer.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {
// Qt aborts when its platform plugin finds no display; say so plainly instead.
bool displayReachable()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform && std::strncmp(platform, "xcb", 3) != 0 && std::strncmp(platform, "wayland", 7) != 0)
        return true; // offscreen, vnc, …: no display needed
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland && (!platform || std::strncmp(platform, "wayland", 7) == 0))
        return true;
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool ok = connection && !xcb_connection_has_error(connection);
    if (connection)
        xcb_disconnect(connection);
    return ok;
}
} // namespace

int main(int argc, char **argv)
{
    if (!displayReachable()) {
        std::fprintf(
            stderr,
            "fennick: no display can be reached (DISPLAY or WAYLAND_DISPLAY); Fennick needs a desktop session.\n");
        return 1;
    }
    QApplication::setOrganizationName(QStringLiteral("belrino"));
    QApplication::setApplicationName(QStringLiteral("Fennick"));
    QApplication::setApplicationVersion(QStringLiteral(FENNICK_VERSION));
    QApplication app(argc, argv);
    fennick::useInterfaceFont();
    fennick::setImageAllocationLimit();
    fennick::Startup startup;
    [[maybe_unused]] auto starting = startup.run();
    return app.exec();
}
