#include "MessageBanner.h"

#include "MaterialIcon.h"

#include <QHBoxLayout>
#include <QLabel>

namespace fennick {

MessageBanner::MessageBanner(const Theme &theme, QWidget *parent) : QFrame(parent), m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("messageBanner"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(MaterialIcon::pixmap(QStringLiteral("error"), theme.danger, 20, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignTop);
    layout->addWidget(icon, 0, Qt::AlignTop);
    m_text->setObjectName(QStringLiteral("messageBannerText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAccessibleDescription(QStringLiteral("Error message"));
    layout->addWidget(m_text, 1);
}

void MessageBanner::setMessage(const QString &message)
{
    m_text->setText(message);
    m_text->setAccessibleName(message);
}

QString MessageBanner::message() const
{
    return m_text->text();
}

} // namespace fennick
