#include "WheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QWheelEvent>

namespace fennick {

namespace {
bool guarded(QObject *object)
{
    return qobject_cast<QComboBox *>(object) || qobject_cast<QAbstractSpinBox *>(object);
}

QAbstractScrollArea *scrollAreaAround(QWidget *widget)
{
    for (QWidget *up = widget->parentWidget(); up; up = up->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up))
            return area;
    }
    return nullptr;
}
} // namespace

WheelGuard::WheelGuard(QObject *parent) : QObject(parent) {}

void WheelGuard::install()
{
    // The guard belongs to the application and dies with it. QPointer then turns null, so a later
    // application gets a new guard instead of a dangling pointer.
    static QPointer<WheelGuard> guard;
    if (!guard && qApp) {
        guard = new WheelGuard(qApp);
        qApp->installEventFilter(guard);
    }
}

void WheelGuard::scrollAround(QWidget *widget, const QWheelEvent &wheel)
{
    QAbstractScrollArea *area = scrollAreaAround(widget);
    if (!area)
        return;
    QWidget *viewport = area->viewport();
    // The viewport needs the position in its own coordinates; the global position stays the same.
    const QPointF position = viewport->mapFromGlobal(wheel.globalPosition());
    QWheelEvent forwarded(position, wheel.globalPosition(), wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(),
                          wheel.modifiers(), wheel.phase(), wheel.inverted(), wheel.source());
    QCoreApplication::sendEvent(viewport, &forwarded);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish && guarded(watched)) {
        // Qt's default for these is WheelFocus: the wheel would hand them the
        // focus before anyone could look at the event.
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->focusPolicy() == Qt::WheelFocus)
            widget->setFocusPolicy(Qt::StrongFocus);
    } else if (event->type() == QEvent::Wheel && guarded(watched)) {
        auto *widget = static_cast<QWidget *>(watched);
        // A focused list is passed on the way down the form as often as one
        // that is not: its value changes only from the open list.
        if (widget->hasFocus() && !qobject_cast<QComboBox *>(widget))
            return false;
        scrollAround(widget, *static_cast<QWheelEvent *>(event));
        return true; // the value stays
    }
    return QObject::eventFilter(watched, event);
}

} // namespace fennick
