/*
 * Determines whether the desktop prefers dark and passes on later changes. The constructor stops
 * at the first source that answers: the environment, then the registry on Windows, or elsewhere
 * the portal, a gsettings process and the palette. A process begun by lookUpAhead is handed over
 * through aheadLookup to the next scheme constructed. Changes come in from the portal's signal or
 * through systemSettingChanged, and both paths end in set. A scheme answered by gsettings or the
 * palette subscribes to nothing and keeps its first value.
 */
#include "SystemColorScheme.h"

#include "kit/SessionBus.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

#ifdef _WIN32
#include <QSettings>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#endif

#include <memory>

namespace fennick {

namespace {
#ifdef _WIN32
bool appsUseDarkTheme()
{
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    // A missing value counts as 1, which is light; only a stored 0 means dark.
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
}

// The schemes that follow the registry. The constructor adds and the destructor removes them, so
// the static systemSettingChanged has no dangling pointers to visit.
QList<SystemColorScheme *> &liveSchemes()
{
    static QList<SystemColorScheme *> schemes;
    return schemes;
}
#else
const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// 1 prefers dark, 2 prefers light, 0 no preference; nothing without a portal.
std::optional<uint> portalScheme()
{
    if (!sessionBusAvailable())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call =
        QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("Read"));
    call << appearance << colorScheme;
    // This blocks the caller for at most 300 ms. A timeout comes back as an error message, which
    // the next test treats like having no portal.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 300);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    // Read wraps the value in a variant of a variant.
    QVariant value = reply.arguments().first().value<QDBusVariant>().variant();
    // The second layer is removed only if it is there, so a singly wrapped value is read as well.
    if (value.canConvert<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = value.toUInt(&ok);
    // A number is an answer even when it is 0: the constructor then settles on light and does not
    // ask GNOME. A value that is no number lets the next source try.
    return ok ? std::optional<uint>(scheme) : std::nullopt;
}

// Returns without waiting for the process, or null when gsettings is not installed. With a null
// parent the caller must own the result.
QProcess *startGnomeLookup(QObject *parent)
{
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty())
        return nullptr;
    auto *process = new QProcess(parent);
    process->start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"), colorScheme});
    return process;
}

// Takes ownership, so the process is destroyed on every way out. Nothing is returned for a null
// process, a failed exit or unknown output, and the caller moves on to the palette.
std::optional<bool> gnomePrefersDark(std::unique_ptr<QProcess> process)
{
    if (!process)
        return std::nullopt;
    if (!process->waitForFinished(500) || process->exitCode() != 0)
        return std::nullopt;
    const QByteArray out = process->readAllStandardOutput();
    // gsettings prints the value in quotes with a line break after it, so the text is searched
    // rather than compared.
    if (out.contains("prefer-dark"))
        return true;
    if (out.contains("default") || out.contains("prefer-light"))
        return false;
    return std::nullopt;
}

#endif

// The GNOME setting's lookup started by lookUpAhead, for the first scheme.
QPointer<QProcess> &aheadLookup()
{
    // The application object is the parent of the process; a QPointer turns null should that
    // parent delete it first.
    static QPointer<QProcess> process;
    return process;
}

// Only these two lowercase values count; anything else leaves the choice to the system.
bool forcedScheme()
{
    const QByteArray forced = qgetenv("FENNICK_COLOR_SCHEME");
    return forced == "dark" || forced == "light";
}
} // namespace

void SystemColorScheme::lookUpAhead()
{
#ifndef _WIN32
    // Without a session bus there is no portal to ask, and the GNOME setting
    // is the answer; a process of its own takes milliseconds to say it.
    if (!forcedScheme() && !sessionBusAvailable() && !aheadLookup())
        aheadLookup() = startGnomeLookup(QCoreApplication::instance());
#endif
}

SystemColorScheme::SystemColorScheme(QObject *parent) : QObject(parent)
{
    // Ours from here: ended with this constructor unless it is waited for.
    std::unique_ptr<QProcess> ahead(aheadLookup().data());
    // Cleared at once, so that a second scheme cannot take ownership of the same process and
    // delete it twice.
    aheadLookup() = nullptr;
    // For screenshots and demos on desktops without a portal.
    if (forcedScheme()) {
        m_dark = qgetenv("FENNICK_COLOR_SCHEME") == "dark";
        // Leaving here skips both the live list and the portal's signal, so a forced scheme stays
        // as it is.
        return;
    }
#ifdef _WIN32
    liveSchemes().append(this);
    m_dark = appsUseDarkTheme();
#else
    if (const auto scheme = portalScheme()) {
        m_dark = *scheme == 1;
        // QtDBus offers only the string form of connect for bus signals.
        QDBusConnection::sessionBus().connect(portalService, portalPath, portalInterface,
                                              QStringLiteral("SettingChanged"), this,
                                              SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    } else if (const auto gnome =
                   gnomePrefersDark(ahead ? std::move(ahead) : std::unique_ptr<QProcess>(startGnomeLookup(nullptr)))) {
        m_dark = *gnome;
    } else if (qGuiApp) {
        // A dark palette has a window darker than its text: lightness 40 under 230 gives dark.
        const QPalette palette = QGuiApplication::palette();
        m_dark = palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
    }
#endif
}

SystemColorScheme::~SystemColorScheme()
{
#ifdef _WIN32
    // Does nothing for a forced scheme, which was not added.
    liveSchemes().removeAll(this);
#endif
}

void SystemColorScheme::systemSettingChanged()
{
#ifdef _WIN32
    if (forcedScheme())
        return;
    const bool dark = appsUseDarkTheme();
    for (SystemColorScheme *scheme : liveSchemes())
        scheme->set(dark);
#endif
}

#ifndef _WIN32
void SystemColorScheme::portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value)
{
    // The signal reports other portal settings too, so group and key must both match.
    if (group == appearance && key == colorScheme)
        set(value.variant().toUInt() == 1);
}
#endif

void SystemColorScheme::set(bool dark)
{
    if (dark == m_dark)
        return;
    // Stored before the signal, so a slot that calls isDark() already sees the new value.
    m_dark = dark;
    Q_EMIT changed(dark);
}

} // namespace fennick
