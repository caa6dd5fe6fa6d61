#include "FormTextField.h"

#include "kit/LiveText.h"
#include "kit/WheelGuard.h"

#include <cstring>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fennick {

namespace {
// A multi-line input that grows with its content and refuses text past its limit.
class GrowingTextEdit : public QPlainTextEdit
{
public:
    GrowingTextEdit(int lines, int maxLength, QWidget *parent)
        : QPlainTextEdit(parent), m_lines(lines), m_max(maxLength)
    {
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        connect(this, &QPlainTextEdit::textChanged, this, [this] {
            if (toPlainText().size() > m_max) {
                // Typing past the limit is not accepted: take the excess back.
                QTextCursor cursor = textCursor();
                const int position = cursor.position();
                const QSignalBlocker block(this);
                setPlainText(toPlainText().left(m_max));
                cursor = textCursor();
                cursor.setPosition(std::min(position, m_max));
                setTextCursor(cursor);
            }
            updateGeometry();
        });
    }
    QSize sizeHint() const override
    {
        const int lineHeight = fontMetrics().lineSpacing();
        const int shown = std::max(m_lines, int(document()->size().height()));
        return {QPlainTextEdit::sizeHint().width(), shown * lineHeight + 22};
    }
    QSize minimumSizeHint() const override { return {50, m_lines * fontMetrics().lineSpacing() + 22}; }

protected:
    // It grows to hold all its text, so there is nothing of its own to
    // scroll: the wheel scrolls the form (a notch would otherwise hide the
    // first line of an address under the frame).
    void wheelEvent(QWheelEvent *event) override { WheelGuard::scrollAround(this, *event); }

private:
    int m_lines;
    int m_max;
};
} // namespace

FormTextField::FormTextField(const Translator &translator, const char *label, const QString &hint, int maxLength,
                             int lines, Keyboard keyboard, TextBinding binding, QWidget *parent)
    : QWidget(parent), m_translator(translator), m_binding(std::move(binding)), m_caption(new QLabel(this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_caption->setProperty("muted", true);
    column->addWidget(m_caption);
    const QString initial = m_binding.read();
    if (lines > 1) {
        m_multi = new GrowingTextEdit(lines, maxLength, this);
        m_multi->setPlainText(initial.left(maxLength));
        m_multi->setPlaceholderText(hint);
        m_multi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        m_caption->setBuddy(m_multi);
        connect(m_multi, &QPlainTextEdit::textChanged, this,
                [this] { m_binding.write(m_multi->toPlainText(), m_multi); });
        column->addWidget(m_multi);
    } else {
        m_line = new QLineEdit(initial, this);
        m_line->setMaxLength(maxLength);
        m_line->setPlaceholderText(hint);
        m_line->setInputMethodHints(keyboard == Keyboard::email     ? Qt::ImhEmailCharactersOnly
                                    : keyboard == Keyboard::phone   ? Qt::ImhDialableCharactersOnly
                                    : keyboard == Keyboard::decimal ? Qt::ImhFormattedNumbersOnly
                                                                    : Qt::ImhNone);
        m_caption->setBuddy(m_line);
        // textEdited: the user's edits only, never a programmatic setText.
        connect(m_line, &QLineEdit::textEdited, this, [this](const QString &text) { m_binding.write(text, m_line); });
        column->addWidget(m_line);
    }
    setLabel(label);
    input()->installEventFilter(this);
}

bool FormTextField::eventFilter(QObject *watched, QEvent *event)
{
    // Undo and redo are the document's (the window's shortcuts), not the
    // input's own: one history for every field, rows and replaced documents.
    if (watched == input() && event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo)) {
            event->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FormTextField::setLabel(const char *label)
{
    if (m_label && std::strcmp(m_label, label) == 0)
        return;
    m_label = label;
    LiveText::setText(m_caption, m_translator, label);
    LiveText::setAccessibleName(input(), m_translator, label);
}

void FormTextField::syncFromDocument()
{
    const QString shown = text();
    if (!m_binding.shows(shown))
        setShownText(m_binding.read());
}

void FormTextField::setShownText(const QString &text)
{
    // Signals blocked: a text set from the document is not an edit.
    const QSignalBlocker block(input());
    if (m_line) {
        m_line->setText(text);
    } else {
        m_multi->setPlainText(text);
        m_multi->updateGeometry();
    }
}

QString FormTextField::text() const
{
    return m_line ? m_line->text() : m_multi->toPlainText();
}
QWidget *FormTextField::input() const
{
    return m_line ? static_cast<QWidget *>(m_line) : m_multi;
}

} // namespace fennick
