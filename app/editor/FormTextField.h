#pragma once

#include "TextBinding.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace fennick {

class Translator;

// A labelled text input bound to one value of the document (TextBinding).
// Typing writes through the binding; when the document changed behind the
// inputs the form calls syncFromDocument(), which replaces the text only when
// it no longer shows the document's value. Text beyond `maxLength`
// characters is not accepted.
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

    // `label` is English and follows the language; `hint` is shown as given.
    FormTextField(const Translator &translator, const char *label, const QString &hint, int maxLength, int lines,
                  Keyboard keyboard, TextBinding binding, QWidget *parent = nullptr);

    // The caption (and the input's accessible name), English, through tr().
    void setLabel(const char *label);
    void syncFromDocument();

    QString text() const;
    // The input itself, for tests and focus order.
    QWidget *input() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setShownText(const QString &text);

    const Translator &m_translator;
    TextBinding m_binding;
    QLabel *m_caption;
    const char *m_label = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
};

} // namespace fennick
