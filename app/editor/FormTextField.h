#pragma once

#include <QWidget>

#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace fennick {

// A labelled text input bound to one text of the document. It is
// "uncontrolled": it takes its text from the document when it is made and
// from then on only writes, so a refresh of the form never disturbs typing.
// Text beyond `maxLength` characters is not accepted.
class FormTextField : public QWidget
{
    Q_OBJECT

public:
    enum class Keyboard
    {
        text,
        email,
        phone,
        decimal
    };

    FormTextField(const QString &label, const QString &hint, const QString &initial, int maxLength, int lines,
                  Keyboard keyboard, std::function<void(const QString &)> onEdit, QWidget *parent = nullptr);

    QString text() const;
    // The input itself, for tests and focus order.
    QWidget *input() const;

private:
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
};

} // namespace fennick
