#pragma once

#include <QWidget>

namespace fennick {

class TransientMessageBar;

// The program's one window: "Fennick", holding the current home screen and
// the transient message bar over it.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    // Replaces the screen shown; the old one is deleted.
    void setScreen(QWidget *screen);
    QWidget *screen() const { return m_screen; }
    TransientMessageBar *messages() const { return m_messages; }

private:
    QWidget *m_screen = nullptr;
    TransientMessageBar *m_messages;
};

} // namespace fennick
