#pragma once

#include <QLabel>

namespace fennick {

// What is wrong with an input, said under it: the input is marked (its
// "fieldError" property, which the theme draws) and its accessible
// description carries the reason, so a screen reader says it with the field.
// Hidden while there is nothing to say.
class FieldError : public QLabel
{
    Q_OBJECT

public:
    FieldError(QWidget *input, QWidget *parent);

    // An empty reason takes the mark away.
    void setReason(const QString &reason);
    QString reason() const { return text(); }

private:
    QWidget *m_input;
};

} // namespace fennick
