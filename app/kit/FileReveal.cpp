/*
 * show() calls whatever function current() holds, which is reveal() until a test replaces it. On
 * Windows reveal() starts Explorer; elsewhere it asks the file manager over D-Bus and returns at
 * once. Where either request fails, openFolderOf() is the fallback.
 */
#include "FileReveal.h"

#include "SessionBus.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#ifdef Q_OS_WIN
#include <QProcess>
#else
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#endif

namespace fennick {

namespace {
void openFolderOf(const QString &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

void reveal(const QString &path)
{
#ifdef Q_OS_WIN
    // One argument, as Explorer parses it: "/select," and the native path.
    if (!QProcess::startDetached(QStringLiteral("explorer.exe"),
                                 {QStringLiteral("/select,") + QDir::toNativeSeparators(path)}))
        openFolderOf(path);
#else
    if (!sessionBusAvailable()) {
        openFolderOf(path);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(path).toString()} << QString();
    // Asynchronous: a bus whose file manager never answers must not hold
    // the window; without one, the folder opens instead.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call, 5000));
    // The path is captured by value because the answer comes after reveal() has returned, up to
    // 5000 ms later.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher *done) {
        if (QDBusPendingReply<> reply = *done; reply.isError())
            openFolderOf(path);
        // The watcher has no parent, so it must delete itself, and later, as its own signal is
        // still running.
        done->deleteLater();
    });
#endif
}

std::function<void(const QString &)> &current()
{
    // Returned by reference so that setForTests() can assign to it. An empty function would make
    // show() throw.
    static std::function<void(const QString &)> shown = reveal;
    return shown;
}
} // namespace

void FileReveal::show(const QString &path)
{
    current()(path);
}

void FileReveal::setForTests(std::function<void(const QString &)> reveal)
{
    current() = std::move(reveal);
}

} // namespace fennick
