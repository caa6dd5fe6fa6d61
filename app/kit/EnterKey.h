#pragma once

#include <QObject>

namespace fennick {

// Enter presses the focused button, as Space does: Qt's own buttons take
// Enter only as a dialog's default. A button that opens a menu opens it.
// Dialogs keep their own meaning of Enter. Installed on the application.
class EnterKey : public QObject
{
    Q_OBJECT

public:
    explicit EnterKey(QObject *parent = nullptr);
    // One for the whole program, however many screens ask for it.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace fennick
