/*
 * Measures how late a repeating 5 ms timer fires on the application's thread, which shows how long
 * other work held up the event loop.
 */
#include "EventStallProbe.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace fennick {

void EventStallProbe::installIfAsked()
{
    if (qEnvironmentVariableIsSet("FENNICK_STALL_PROBE"))
        new EventStallProbe; // lives as long as the application
}

EventStallProbe::EventStallProbe() : QObject(QCoreApplication::instance())
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(tickMs);
    connect(&m_timer, &QTimer::timeout, this, &EventStallProbe::tick);
    m_timer.start();
    m_since.start();
}

void EventStallProbe::tick()
{
    // Ticks 17 ms apart give 17 - 5 = 12, which is printed; 14 ms apart give 9, which is not.
    const qint64 gap = m_since.restart() - tickMs;
    if (gap < reportedMs)
        return;
    std::printf("event-stall-ms=%lld at=%lld\n", static_cast<long long>(gap),
                static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
    std::fflush(stdout);
}

} // namespace fennick
