#pragma once

#include <QFrame>
#include <QTimer>

class QLabel;

namespace fennick {

// A short message over the bottom of the main window that goes away by itself
// after four seconds. It belongs to the window, not to the screens, so a
// rebuild of the screens leaves it showing.
class TransientMessageBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int durationMs = 4000;

    explicit TransientMessageBar(QWidget *window);
    void showMessage(const QString &text);
    QString text() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QLabel *m_text;
    QTimer m_timer;
};

} // namespace fennick
