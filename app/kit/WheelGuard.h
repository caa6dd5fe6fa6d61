#pragma once

#include <QObject>

class QWheelEvent;
class QWidget;

namespace fennick {

// Keeps the mouse wheel from changing a value the user did not pick: over a
// combo box, focused or not, or a spin box that does not have the keyboard
// focus, the wheel scrolls the surrounding scroll area instead (a combo box's
// open list still takes it, to scroll the list). Such fields no longer take
// the focus from the wheel either; a click or Tab gives it to them, and then
// a spin box takes the wheel as usual. Installed on the application.
class WheelGuard : public QObject
{
    Q_OBJECT

public:
    explicit WheelGuard(QObject *parent = nullptr);
    // One guard for the whole program, however many screens ask for it.
    static void install();
    // Hands a wheel event over `widget` to the scroll area around it.
    static void scrollAround(QWidget *widget, const QWheelEvent &event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace fennick
