#pragma once

#include <QObject>

#include <functional>

namespace fennick {

// Work that must not delay the first frame of the program (the update
// check loads the TLS configuration on the event thread): it runs once
// something has been painted, right after that paint. Later callers, once a
// frame has been shown, run at the next turn of the event loop.
class FirstFrame : public QObject
{
    Q_OBJECT

public:
    // `run` is dropped when `context` is destroyed before it is due.
    static void whenShown(QObject *context, std::function<void()> run);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstFrame(QObject *parent) : QObject(parent) {}
};

} // namespace fennick
