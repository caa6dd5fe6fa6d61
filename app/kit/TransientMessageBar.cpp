/*
 * Shows one message at a time over the bottom of its parent window, as a child placed by hand and
 * not by the window's layout. showMessage() stores text and action, places and raises the bar and
 * starts the one-shot timer. The message ends when the timer fires or when runAction() runs, which
 * the button also calls; both empty m_action. An event filter on the window calls place() when it
 * is resized.
 */
#include "TransientMessageBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <utility>

namespace fennick {

TransientMessageBar::TransientMessageBar(QWidget *window)
    : QFrame(window), m_text(new QLabel(this)), m_actionButton(new QToolButton(this))
{
    setObjectName(QStringLiteral("transientMessage"));
    m_text->setObjectName(QStringLiteral("transientMessageText"));
    // Keeps markup in a message from being interpreted: it is shown as typed.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAccessibleDescription(QStringLiteral("Message"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_text, 1);
    m_actionButton->setObjectName(QStringLiteral("transientMessageAction"));
    m_actionButton->setProperty("textButton", true);
    m_actionButton->hide();
    layout->addWidget(m_actionButton);
    connect(m_actionButton, &QToolButton::clicked, this, &TransientMessageBar::runAction);
    m_timer.setSingleShot(true);
    m_timer.setInterval(durationMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_action = nullptr;
        hide();
    });
    window->installEventFilter(this);
    hide();
}

void TransientMessageBar::showMessage(const QString &text)
{
    showMessage(text, QString(), nullptr);
}

void TransientMessageBar::showMessage(const QString &text, const QString &actionText, std::function<void()> action)
{
    // A new message replaces the one showing, and the old action is dropped without being run.
    m_action = std::move(action);
    m_actionButton->setText(actionText);
    m_actionButton->setAccessibleName(actionText);
    m_actionButton->setVisible(bool(m_action));
    m_timer.setInterval(m_action ? actionDurationMs : durationMs);
    m_text->setText(text);
    m_text->setAccessibleName(text);
    // Needs the new text and the button's visibility, since the height follows from them.
    place();
    show();
    raise();
    m_timer.start();
}

bool TransientMessageBar::runAction()
{
    if (!offersAction())
        return false;
    // Taken first: the action may show another message.
    const std::function<void()> action = std::exchange(m_action, nullptr);
    hide();
    action();
    return true;
}

bool TransientMessageBar::offersAction() const
{
    return isVisible() && bool(m_action);
}

QString TransientMessageBar::text() const
{
    return isVisible() ? m_text->text() : QString();
}

bool TransientMessageBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

void TransientMessageBar::place()
{
    const QWidget *window = parentWidget();
    // At most 560 wide, with 16 pixels free on each side: a window of 400 gives 368 at x = 16, one
    // of 1000 gives 560 at x = 220.
    const int width = std::min(560, window->width() - 32);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - 16, width, height);
}

} // namespace fennick
