/*
 * Shows a text in a frame floating over the bottom of its parent window and hides it when a
 * single-shot timer ends. The frame is in no layout of the window, so place() computes its
 * geometry for each message and after each resize.
 */
#include "TransientMessageBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace fennick {

TransientMessageBar::TransientMessageBar(QWidget *window) : QFrame(window), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("transientMessage"));
    m_text->setObjectName(QStringLiteral("transientMessageText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAccessibleDescription(QStringLiteral("Message"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(m_text);
    m_timer.setSingleShot(true);
    m_timer.setInterval(durationMs);
    connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    window->installEventFilter(this);
    hide();
}

void TransientMessageBar::showMessage(const QString &text)
{
    m_text->setText(text);
    m_text->setAccessibleName(text);
    // Placed after the text is set, because the height depends on how it wraps.
    place();
    show();
    raise();
    // Starting a running timer restarts it, so a new message gets its full time.
    m_timer.start();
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
    // A window 1000 wide gives 560, centred at x = 220; one 400 wide gives 368 with margins of 16.
    const int width = std::min(560, window->width() - 32);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - 16, width, height);
}

} // namespace fennick
