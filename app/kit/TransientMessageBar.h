#pragma once

#include <QFrame>
#include <QTimer>

#include <functional>

class QLabel;
class QToolButton;

namespace fennick {

// A short message over the bottom of the main window that goes away by itself
// after four seconds. It belongs to the window, not to the screens, so a
// rebuild of the screens leaves it showing. A message may offer one action
// ("Undo"), and then stays twice as long.
class TransientMessageBar : public QFrame
{
    Q_OBJECT

public:
    static constexpr int durationMs = 4000;
    static constexpr int actionDurationMs = 8000;

    explicit TransientMessageBar(QWidget *window);
    void showMessage(const QString &text);
    // `actionText` is shown as it is given (translated by the caller).
    void showMessage(const QString &text, const QString &actionText, std::function<void()> action);
    QString text() const;
    // Runs the action of the message showing, once, and hides it; false when
    // none is offered.
    bool runAction();
    bool offersAction() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    QLabel *m_text;
    QToolButton *m_actionButton;
    std::function<void()> m_action;
    QTimer m_timer;
};

} // namespace fennick
