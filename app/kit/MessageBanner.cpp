/*
 * Lays out a themed error icon beside a stretching, wrapping label. The label is the only store of
 * the message: setMessage() writes it and message() reads it back.
 */
#include "MessageBanner.h"

#include "LiveText.h"
#include "ThemedIcon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace fennick {

MessageBanner::MessageBanner(const Translator &translator, const Theme &theme, QWidget *parent)
    : QFrame(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("messageBanner"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto *icon = new QLabel(this);
    ThemedIcon::set(icon, QStringLiteral("error"), ThemedIcon::Role::danger, 20, theme);
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("messageBannerText"));
    m_text->setWordWrap(true);
    // Otherwise the label would guess the format, and a message holding tags could be shown as
    // rich text.
    m_text->setTextFormat(Qt::PlainText);
    // The message itself is English as the workspace holds it; its role is not.
    LiveText::setAccessibleDescription(m_text, translator, "Error message");
    layout->addWidget(m_text, 1);
}

void MessageBanner::setMessage(const QString &message)
{
    m_text->setText(message);
    // The spoken name follows each new text, while the description set in the constructor stays.
    m_text->setAccessibleName(message);
}

QString MessageBanner::message() const
{
    return m_text->text();
}

} // namespace fennick
