/*
 * Shows or hides the label and keeps the input's mark and accessible description in step with it;
 * the input is not owned and must be alive at each setReason() call.
 */
#include "FieldError.h"

#include <QStyle>

namespace fennick {

FieldError::FieldError(QWidget *input, QWidget *parent) : QLabel(parent), m_input(input)
{
    setObjectName(QStringLiteral("fieldError"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    hide();
}

void FieldError::setReason(const QString &reason)
{
    // isHidden() is the label's own state, so this also holds before the window is shown.
    if (reason == text() && isHidden() == reason.isEmpty())
        return;
    setText(reason);
    setVisible(!reason.isEmpty());
    const bool marked = !reason.isEmpty();
    if (m_input->property("fieldError").toBool() != marked) {
        m_input->setProperty("fieldError", marked);
        // A property the style sheet selects on is read when polished.
        m_input->style()->unpolish(m_input);
        m_input->style()->polish(m_input);
        m_input->update();
    }
    m_input->setAccessibleDescription(reason);
}

} // namespace fennick
