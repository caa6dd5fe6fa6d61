/*
 * When an environment variable asks for it, prints the process's resident memory after a window's
 * first paint, then quits the program.
 */
#include "FirstFrameProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace fennick {

namespace {
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The label's six characters go, then the padding and the unit: "VmRSS:   5120 kB" gives
        // 5120.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
} // namespace

void FirstFrameProbe::installOn(QWidget *window)
{
    if (qEnvironmentVariableIsSet("FENNICK_STARTUP_PROBE"))
        window->installEventFilter(new FirstFrameProbe(window));
}

bool FirstFrameProbe::eventFilter(QObject *, QEvent *event)
{
    // More paints may come before the timer fires; m_done keeps the report to one.
    if (event->type() == QEvent::Paint && !m_done) {
        m_done = true;
        // After this paint has been delivered.
        QTimer::singleShot(0, this, [] {
            std::printf("first-frame rss-kib=%ld\n", residentKiB());
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }
    // False lets the paint still reach the window.
    return false;
}

} // namespace fennick
