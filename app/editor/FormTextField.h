#pragma once

#include "TextBinding.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace fennick {

class FieldError;
class Translator;

// A labelled text input bound to one value of the document (TextBinding).
// Typing writes through the binding; when the document changed behind the
// inputs the form calls syncFromDocument(), which replaces the text only when
// it no longer shows the document's value. Text beyond `maxLength`
// characters is not accepted, neither typed nor from the document: a longer
// text (from a file, a draft, a backup) is cut to the limit, the cut text is
// stored, and a note under the input says so until the next edit.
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

    // Why a text cannot be taken ("" when it can). It is said under the
    // input once the user leaves it, and goes as soon as the text can be
    // taken. A text the binding would not store stays as typed while the
    // document keeps the value it had when the text was typed.
    void setCheck(std::function<QString(const QString &)> check);
    // What is said under the input, or "".
    QString error() const;

    QString text() const;
    // The input itself, for tests and focus order.
    QWidget *input() const;
    // The note that the document's text was cut; null until one was.
    QLabel *cutNote() const { return m_cutNote; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setShownText(const QString &text);
    void userEdited(const QString &text);
    void recheck(bool leaving);
    void storeCutText();

    const Translator &m_translator;
    TextBinding m_binding;
    QLabel *m_caption;
    const char *m_label = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    std::function<QString(const QString &)> m_check;
    FieldError *m_error = nullptr;
    QString m_readAtEdit;        // the document's value as the last edit left it
    QString m_readBeforeEditing; // and as it was when the user began typing here
    bool m_editing = false;
    QLabel *m_cutNote = nullptr;
    int m_maxLength;
};

} // namespace fennick
