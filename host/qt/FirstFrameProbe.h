#pragma once

#include <QObject>

namespace fennick {

// For the start-up benchmark: once the window has painted its first frame,
// prints "first-frame rss-kib=N locale=TAG" on standard output and quits. Installed only
// when FENNICK_STARTUP_PROBE is set.
class FirstFrameProbe : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    static void installOn(QWidget *window);
    // The same without looking at the environment (the yardstick's window).
    static void watch(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_done = false;
};

} // namespace fennick
