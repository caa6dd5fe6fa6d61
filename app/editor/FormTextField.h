#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace fennick {

class Translator;

// A labelled text input bound to one value of the document. Typing writes
// through `Binding::write`; on every change of the workspace the form calls
// syncFromDocument(), which replaces the text only when it no longer shows
// the document's value (`Binding::shows`), so "12,5" (stored as 12), "3 pcs"
// or trailing spaces survive while a new, opened or undone document is shown
// at once. Text beyond `maxLength` characters is not accepted.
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

    struct Binding
    {
        // The document's value as a fresh input shows it.
        std::function<QString()> read;
        // Whether a text shows the document's value as it stands (what the
        // text would store equals what is stored).
        std::function<bool(const QString &)> shows;
        // Stores a typed text.
        std::function<void(const QString &)> write;
    };

    // `label` is English and follows the language; `hint` is shown as given.
    FormTextField(const Translator &translator, const char *label, const QString &hint, int maxLength, int lines,
                  Keyboard keyboard, Binding binding, QWidget *parent = nullptr);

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
    Binding m_binding;
    QLabel *m_caption;
    const char *m_label = nullptr;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_multi = nullptr;
};

} // namespace fennick
