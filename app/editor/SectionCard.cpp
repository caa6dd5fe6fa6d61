/*
 * Builds a card from a bold heading above an empty layout, which callers fill through body(). The
 * translator is kept by reference for later setTitle() calls and must outlive the card.
 */
#include "SectionCard.h"

#include "kit/LiveText.h"

#include <QLabel>
#include <QVBoxLayout>

namespace fennick {

SectionCard::SectionCard(const Translator &translator, const char *title, QWidget *parent)
    : QFrame(parent), m_translator(translator), m_heading(new QLabel(this)), m_body(new QVBoxLayout)
{
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    m_heading->setObjectName(QStringLiteral("sectionTitle"));
    QFont bold = m_heading->font();
    bold.setWeight(QFont::Bold);
    m_heading->setFont(bold);
    column->addWidget(m_heading);
    m_body->setSpacing(12);
    column->addLayout(m_body);
    setTitle(title);
}

// Names both the visible heading and the card itself for assistive technology. LiveText copies the
// English text, so `title` need not outlive the call.
void SectionCard::setTitle(const char *title)
{
    LiveText::setText(m_heading, m_translator, title);
    LiveText::setAccessibleName(this, m_translator, title);
}

} // namespace fennick
