#include "SectionCard.h"

#include <QLabel>
#include <QVBoxLayout>

namespace fennick {

SectionCard::SectionCard(const QString &title, QWidget *parent) : QFrame(parent), m_body(new QVBoxLayout)
{
    setProperty("card", true);
    setAccessibleName(title);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("sectionTitle"));
    QFont bold = heading->font();
    bold.setWeight(QFont::Bold);
    heading->setFont(bold);
    column->addWidget(heading);
    m_body->setSpacing(12);
    column->addLayout(m_body);
}

} // namespace fennick
