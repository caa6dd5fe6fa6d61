#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace fennick {

// For the tests and benchmarks of the window's responsiveness: a timer on the
// event thread that ticks every few milliseconds and, at each new longest
// gap between two ticks, prints "event-stall-ms=N" on standard output. The
// last line printed is the longest the event thread was held. Installed only
// when FENNICK_STALL_PROBE is set.
class EventStallProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int tickMs = 5;
    static void installIfAsked();

private:
    EventStallProbe();
    void tick();

    QTimer m_timer;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

} // namespace fennick
