#include "EventStallProbe.h"

#include <QCoreApplication>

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
    const qint64 gap = m_since.restart() - tickMs;
    if (gap <= m_longest)
        return;
    m_longest = gap;
    std::printf("event-stall-ms=%lld\n", static_cast<long long>(m_longest));
    std::fflush(stdout);
}

} // namespace fennick
