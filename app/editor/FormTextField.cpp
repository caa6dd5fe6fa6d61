#include "FormTextField.h"

#include "kit/FieldError.h"
#include "kit/LiveText.h"
#include "kit/WheelGuard.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace fennick {

namespace {
// A multi-line input that grows with its content, up to a height of its
// own, and refuses text past its limit.
class GrowingTextEdit : public QPlainTextEdit
{
public:
    static constexpr int maxShownLines = 8;

    GrowingTextEdit(int lines, int maxLength, QWidget *parent)
        : QPlainTextEdit(parent), m_lines(lines), m_max(maxLength)
    {
        setTabChangesFocus(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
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
        const int shown = std::clamp(int(document()->size().height()), m_lines, maxShownLines);
        return {QPlainTextEdit::sizeHint().width(), heightFor(shown)};
    }
    QSize minimumSizeHint() const override { return {50, heightFor(m_lines)}; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QPlainTextEdit::resizeEvent(event);
        // The first size was made from the guess above.
        if (sizeHint().height() != m_hinted) {
            m_hinted = sizeHint().height();
            updateGeometry();
        }
    }
    // Grown to hold its text, it has nothing of its own to scroll and the
    // wheel scrolls the form; past its tallest, the wheel scrolls the text.
    void wheelEvent(QWheelEvent *event) override
    {
        if (verticalScrollBar()->maximum() > 0)
            QPlainTextEdit::wheelEvent(event);
        else
            WheelGuard::scrollAround(this, *event);
    }

private:
    // The height that shows `lines` whole lines: the frame or the style's
    // padding and border (whichever the style reports as the larger), the
    // viewport's margins and the text's own margin count, or the last line
    // hides the first once the cursor reaches it. Each line takes the font's
    // spacing rounded up to whole pixels (QTextLine::height), and
    // QPlainTextEdit wants one pixel more than its text before it has
    // nothing to scroll.
    int heightFor(int lines) const
    {
        const int line = int(std::ceil(QFontMetricsF(font()).lineSpacing()));
        return lines * line + int(std::ceil(2 * document()->documentMargin())) + 1 + chrome();
    }
    // What the style puts around the text: measured once laid out, guessed
    // generously before.
    int chrome() const
    {
        if (viewport()->height() > 0 && testAttribute(Qt::WA_Resized))
            return height() - viewport()->height() -
                   (horizontalScrollBar()->isVisible() ? horizontalScrollBar()->height() : 0);
        const QMargins around = contentsMargins();
        const QMargins viewport = viewportMargins();
        return std::max(around.top() + around.bottom(), 2 * frameWidth()) + viewport.top() + viewport.bottom();
    }

    int m_lines;
    int m_max;
    int m_hinted = -1;
};
} // namespace

FormTextField::FormTextField(const Translator &translator, const char *label, const QString &hint, int maxLength,
                             int lines, Keyboard keyboard, TextBinding binding, QWidget *parent)
    : QWidget(parent), m_translator(translator), m_binding(std::move(binding)), m_caption(new QLabel(this)),
      m_maxLength(maxLength)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_caption->setProperty("muted", true);
    column->addWidget(m_caption);
    const QString initial = m_binding.read();
    if (lines > 1) {
        m_multi = new GrowingTextEdit(lines, maxLength, this);
        m_multi->setPlaceholderText(hint);
        m_multi->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        m_caption->setBuddy(m_multi);
        connect(m_multi, &QPlainTextEdit::textChanged, this, [this] { userEdited(m_multi->toPlainText()); });
        column->addWidget(m_multi);
    } else {
        m_line = new QLineEdit(this);
        m_line->setMaxLength(maxLength);
        m_line->setPlaceholderText(hint);
        m_line->setInputMethodHints(keyboard == Keyboard::email     ? Qt::ImhEmailCharactersOnly
                                    : keyboard == Keyboard::phone   ? Qt::ImhDialableCharactersOnly
                                    : keyboard == Keyboard::decimal ? Qt::ImhFormattedNumbersOnly
                                                                    : Qt::ImhNone);
        m_caption->setBuddy(m_line);
        // textEdited: the user's edits only, never a programmatic setText.
        connect(m_line, &QLineEdit::textEdited, this, &FormTextField::userEdited);
        column->addWidget(m_line);
    }
    // Beside a taller field (one that says what is wrong with it), the
    // caption and the input stay together at the top.
    column->addStretch(1);
    setLabel(label);
    input()->installEventFilter(this);
    setShownText(initial);
}

void FormTextField::userEdited(const QString &text)
{
    if (m_cutNote)
        m_cutNote->hide();
    if (m_check && !m_editing) {
        m_editing = true;
        m_readBeforeEditing = m_binding.read();
    }
    m_binding.write(text, input());
    if (m_check) {
        // A text the binding does not take ("12abc") leaves the document as
        // it was before this field was edited, not at its last readable
        // prefix ("12").
        if (!m_binding.shows(text))
            m_binding.write(m_readBeforeEditing, input());
        m_readAtEdit = m_binding.read();
        recheck(false);
    }
}

void FormTextField::setCheck(std::function<QString(const QString &)> check)
{
    m_check = std::move(check);
    if (!m_error) {
        m_error = new FieldError(input(), this);
        static_cast<QVBoxLayout *>(layout())->insertWidget(2, m_error); // under the input
    }
    m_readAtEdit = m_binding.read();
}

QString FormTextField::error() const
{
    return m_error ? m_error->reason() : QString();
}

// Leaving the input says what is wrong; while it is said, every edit looks
// again, so the mark goes as the text is put right.
void FormTextField::recheck(bool leaving)
{
    if (!m_check || !m_error)
        return;
    if (!leaving && m_error->reason().isEmpty())
        return;
    m_error->setReason(m_check(text()));
}

bool FormTextField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == input() && event->type() == QEvent::FocusOut) {
        m_editing = false;
        recheck(true);
    }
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
    if (m_binding.shows(shown))
        return;
    const QString value = m_binding.read();
    // A text that cannot be taken stays, with its reason, until the
    // document's value changes from elsewhere (an undo, another document).
    if (m_check && value == m_readAtEdit && !m_check(shown).isEmpty())
        return;
    setShownText(value);
    m_readAtEdit = value;
    m_editing = false;
    recheck(false);
}

void FormTextField::setShownText(const QString &text)
{
    QString shown = text.left(m_maxLength);
    if (!shown.isEmpty() && shown.back().isHighSurrogate() && shown.size() < text.size())
        shown.chop(1); // never half a character
    const bool cut = shown.size() < text.size();
    {
        // Signals blocked: a text set from the document is not an edit.
        const QSignalBlocker block(input());
        if (m_line) {
            m_line->setText(shown);
        } else {
            m_multi->setPlainText(shown);
            m_multi->updateGeometry();
        }
    }
    if (!cut) {
        if (m_cutNote)
            m_cutNote->hide();
        return;
    }
    if (!m_cutNote) {
        m_cutNote = new QLabel(this);
        m_cutNote->setObjectName(QStringLiteral("cutNote"));
        m_cutNote->setProperty("muted", true);
        m_cutNote->setWordWrap(true);
        auto *column = static_cast<QVBoxLayout *>(layout());
        column->insertWidget(column->indexOf(input()) + 1, m_cutNote); // under the input
    }
    LiveText::setText(m_cutNote, m_translator, "Shortened: the stored text was longer than this field holds.");
    m_cutNote->show();
    // Stored once the change that showed it is over: the document must hold
    // what the field shows, and an edit in the middle of a refresh would
    // start another one.
    QMetaObject::invokeMethod(this, &FormTextField::storeCutText, Qt::QueuedConnection);
}

void FormTextField::storeCutText()
{
    // Only while the field still shows the start of the document's text:
    // another document may have come in the meantime.
    const QString stored = m_binding.read();
    const QString shown = text();
    if (stored.size() > shown.size() && stored.startsWith(shown)) {
        m_binding.write(shown, input());
        m_readAtEdit = m_binding.read();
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
