// fennick: the desktop program.
#include "EventStallProbe.h"
#include "SingleInstance.h"
#include "Startup.h"
#include "core/HeapReuse.h"
#include "editor/LogoNormalizer.h"
#include "kit/FirstFrame.h"
#include "kit/SessionBus.h"
#include "shell/SystemColorScheme.h"
#include "workspace/DocumentProfile.h"
#include "workspace/DocumentStore.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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
    // fennick [FILE.fennick]
    std::optional<QString> file;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
            std::printf("Usage: fennick [FILE.fennick]\n\nMakes invoices and estimates and exports them as PDF "
                        "files.\nFILE: a document file to open, or a received e-invoice (.xml, or a PDF with one "
                        "attached) to show; when Fennick already runs, it opens there.\n");
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("fennick %s\n", FENNICK_VERSION);
            return 0;
        }
        if ((arg[0] == '-' && arg[1] != '\0') || file) {
            std::fprintf(stderr, "fennick: unexpected argument %s\nUsage: fennick [FILE.fennick]\n", arg);
            return 64;
        }
        file = QFile::decodeName(arg);
    }
    fennick::reuseFreedHeap();
    if (!displayReachable()) {
        std::fprintf(
            stderr,
            "fennick: no display can be reached (DISPLAY or WAYLAND_DISPLAY); Fennick needs a desktop session.\n");
        return 1;
    }
    // Without a session bus, libdbus would autolaunch a dbus-daemon (for Qt's
    // accessibility bridge, say) that outlives the program. Say there is
    // none; children such as gsettings inherit that and launch none either.
    if (!fennick::sessionBusAvailable())
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    QApplication::setOrganizationName(QStringLiteral("belrino"));
    QApplication::setApplicationName(QStringLiteral("Fennick"));
    QApplication::setApplicationVersion(QStringLiteral(FENNICK_VERSION));
    QApplication app(argc, argv);
    fennick::EventStallProbe::installIfAsked();
    // The desktop entry and the icon the package installs; the icon built in
    // for a run from the build tree. Looking the icon up walks the icon
    // themes' folders, so the window gets it right after its first frame.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.belrino.Fennick"));
    fennick::FirstFrame::whenShown(&app, [] {
        QApplication::setWindowIcon(
            QIcon::fromTheme(QStringLiteral("example.belrino.Fennick"), QIcon(QStringLiteral(":/fennick.svg"))));
    });
    if (file)
        file = QFileInfo(*file).absoluteFilePath();
    fennick::SingleInstance instance;
    const QString dataFolder =
        fennick::DocumentStore::folderFor(QString::fromStdString(fennick::DocumentProfile::invoice().slug));
    switch (instance.start(file.value_or(QString()), dataFolder)) {
    case fennick::SingleInstance::Start::handedOver:
        return 0;
    case fennick::SingleInstance::Start::busy:
        fennick::SingleInstance::showBusyNotice();
        return 1;
    case fennick::SingleInstance::Start::first:
        break;
    }
    fennick::SystemColorScheme::lookUpAhead();
    fennick::useInterfaceFont();
    fennick::setImageAllocationLimit();
    fennick::Startup startup;
    QObject::connect(&instance, &fennick::SingleInstance::fileReceived, &app,
                     [&startup](const QString &received) { startup.openFromOutside(received); });
    [[maybe_unused]] auto starting = startup.run(file);
    return app.exec();
}
