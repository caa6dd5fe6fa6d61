#include "FirstFrameProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QTimer>
#include <QWidget>
#include <cstdio>

#ifdef _WIN32
#include <windows.h>

#include <psapi.h>
#endif

namespace fennick {

namespace {
long residentKiB()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return -1;
    return long(counters.WorkingSetSize / 1024);
#endif
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}
} // namespace

void FirstFrameProbe::installOn(QWidget *window)
{
    if (qEnvironmentVariableIsSet("FENNICK_STARTUP_PROBE"))
        watch(window);
}

void FirstFrameProbe::watch(QWidget *window)
{
    // On the application, installed last: the report is queued behind the
    // window's first paint ahead of the work that waits for that paint
    // (FirstFrame), which then runs after the frame and is not counted.
    QCoreApplication::instance()->installEventFilter(new FirstFrameProbe(window));
}

bool FirstFrameProbe::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == parent() && !m_done) {
        m_done = true;
        // After this paint has been delivered.
        QTimer::singleShot(0, this, [] {
            // The interface's locale too: what a restart restored.
            std::printf("first-frame rss-kib=%ld locale=%s\n", residentKiB(),
                        QLocale().bcp47Name().toUtf8().constData());
            std::fflush(stdout);
            QCoreApplication::quit();
#ifdef _WIN32
            // The Windows host runs the message loop, not Qt.
            PostQuitMessage(0);
#endif
        });
    }
    return false;
}

} // namespace fennick
