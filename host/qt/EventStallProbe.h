#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace fennick {

// For the tests of the window's responsiveness: a timer on the event thread
// that ticks every few milliseconds and, for every gap between two ticks of
// 10 ms or more, prints "event-stall-ms=N at=T" on standard output (T: the
// end of the gap in milliseconds since the epoch, so a script can take the
// stalls after a moment of its own). Installed only when FENNICK_STALL_PROBE
// is set.
class EventStallProbe : public QObject
{
    Q_OBJECT

public:
    static constexpr int tickMs = 5;
    static constexpr int reportedMs = 10;
    static void installIfAsked();

private:
    EventStallProbe();
    void tick();

    QTimer m_timer;
    QElapsedTimer m_since;
};

} // namespace fennick
