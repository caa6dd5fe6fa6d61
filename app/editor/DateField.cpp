/*
 * Shows a stored ISO date as a captioned button and lets the user replace or clear it. A click
 * starts the coroutine pick(), which waits for a picker, stores the answer with setValue() and
 * only then tells the owner through m_onPick. m_value holds the ISO text, while the button holds
 * the localised text that display() makes from it. Calls to setValue() from outside update both
 * without calling back. The translator and theme are held by reference and must outlive the field.
 */
#include "DateField.h"

#include "core/IsoDate.h"
#include "core/LocaleFormat.h"
#include "core/Money.h"
#include "kit/FieldError.h"
#include "kit/FileDialogRun.h"
#include "kit/LiveText.h"
#include "kit/MaterialIcon.h"
#include "kit/Theme.h"
#include "kit/Translator.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstring>
#include <map>
#include <memory>

namespace fennick {

namespace {
// The interface language's short form with the whole year: "05.01.27"
// would read back as 1927.
QString typedDateFormat(const QLocale &locale)
{
    // "dd.MM.yy" becomes "dd.MM.yyyy". The test for "yyyy" matters, since the replacement would
    // otherwise double a year that is already whole.
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

// A date typed in that form, or with a two-digit year, or as YYYY-MM-DD.
QDate readTypedDate(const QString &typed, const QLocale &locale)
{
    const QString text = typed.trimmed();
    QDate date = locale.toDate(text, typedDateFormat(locale));
    if (!date.isValid()) {
        // Where the short form has a two-digit year, "05.01.27" is read here as 1927 and then
        // moved to 2027. A whole year taken by the first attempt skips the shift, so 1999 stays
        // 1999 and falls outside the picker's range.
        date = locale.toDate(text, QLocale::ShortFormat);
        if (date.isValid() && date.year() < 2000)
            date = date.addYears(100); // a two-digit year is this century's
    }
    if (!date.isValid())
        date = QDate::fromString(text, Qt::ISODate);
    return date;
}

// `initial` is taken by value because it has to survive the wait; the translator is a reference
// and must live until the dialog closes. The result is empty on cancel and when the dialog is
// destroyed while open.
QCoro::Task<std::optional<QDate>> platformPicker(QDate initial, const Translator &translator)
{
    auto *dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("datePicker"));
    auto *column = new QVBoxLayout(dialog);
    // The date can be typed as the interface language writes it.
    const QLocale locale;
    auto *typed = new QLineEdit(locale.toString(initial, typedDateFormat(locale)), dialog);
    typed->setObjectName(QStringLiteral("dateInput"));
    typed->setPlaceholderText(typedDateFormat(locale));
    typed->setAccessibleName(typed->placeholderText());
    column->addWidget(typed);
    auto *problem = new FieldError(typed, dialog);
    column->addWidget(problem);
    auto *calendar = new QCalendarWidget(dialog);
    // These limits also bind the typed text, because readTyped() compares against them.
    calendar->setMinimumDate(QDate(2000, 1, 1));
    calendar->setMaximumDate(QDate(2100, 1, 1));
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    // Gives an invalid date both for unreadable text and for a date out of range, so callers need
    // a single isValid() test. The text is read afresh on each call; the lambda copies only the
    // pointers and the locale.
    const auto readTyped = [=] {
        const QDate date = readTypedDate(typed->text(), locale);
        return date.isValid() && date >= calendar->minimumDate() && date <= calendar->maximumDate() ? date : QDate();
    };
    // textEdited comes from the user's typing and not from setText(), so the calendar's update of
    // the text below does not come back here. Half-typed text leaves the calendar on its last
    // date.
    QObject::connect(typed, &QLineEdit::textEdited, calendar, [=] {
        if (const QDate date = readTyped(); date.isValid()) {
            calendar->setSelectedDate(date);
            problem->setReason({});
        }
    });
    // Also fires when typing has moved the calendar. The text then already reads as the selected
    // date and is left alone, so a typed "2027-03-31" is not rewritten under the cursor.
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, typed, [=] {
        if (readTyped() != calendar->selectedDate())
            typed->setText(locale.toString(calendar->selectedDate(), typedDateFormat(locale)));
    });
    // OK, Enter anywhere in the picker, and a double-click on a day confirm;
    // a typed text that is no date keeps the picker open and says so.
    const auto confirm = [=, &translator] {
        if (!readTyped().isValid()) {
            problem->setReason(translator.tr(
                "Type a date such as {date}.",
                {{QStringLiteral("date"), locale.toString(QDate(2027, 3, 31), typedDateFormat(locale))}}));
            typed->setFocus();
            return;
        }
        // A valid text and the calendar agree by now, since each follows the other; that is why
        // the result can be taken from the calendar.
        dialog->accept();
    };
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, confirm);
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, confirm);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    typed->setFocus();
    typed->selectAll();
    // The dialog has no parent and may be destroyed during the wait, so the guard is checked
    // before any of its widgets is touched again.
    QPointer<QDialog> shown(dialog);
    auto running = runDialog(dialog);
    const int result = co_await running;
    if (!shown)
        co_return std::nullopt;
    // Read before the dialog goes: the calendar is its child.
    const QDate chosen = calendar->selectedDate();
    // Done before the result is examined, so OK and Cancel both free the dialog. Deferred deletion
    // lets dialog code still on the stack finish first.
    shown->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return chosen;
}

// Empty: the dialog above.
DateField::Picker &picker()
{
    // One function shared by every DateField, created on first use; while it is empty it tests
    // false and pick() opens the dialog.
    static DateField::Picker current;
    return current;
}

// One line: the date cut with an ellipsis, the calendar icon at the end.
class DateButton : public QPushButton
{
public:
    DateButton(const Theme &theme, QWidget *parent) : QPushButton(parent), m_theme(theme)
    {
        setObjectName(QStringLiteral("dateButton"));
        setProperty("dateField", true);
        setCursor(Qt::PointingHandCursor);
    }
    // The text is kept apart from QPushButton's own text and is cut only while painting, so date()
    // returns it whole.
    void setDate(const QString &date)
    {
        m_date = date;
        update();
    }
    QString date() const { return m_date; }
    // With a font 20 pixels high, 38 is raised to 40; with one of 30 the button grows to 48.
    QSize sizeHint() const override { return {120, std::max(fontMetrics().height() + 18, 40)}; }
    QSize minimumSizeHint() const override { return {60, sizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        // The style draws the frame and background alone; icon and text are painted by hand below
        // so that they can be placed and cut.
        painter.drawControl(QStyle::CE_PushButtonBevel, option);
        constexpr int padding = 10;
        constexpr int iconSize = 18;
        const QRect inner = rect().adjusted(padding, 0, -padding, 0);
        // Computed for left-to-right and mirrored by visualRect() for other layouts.
        // QRect::right() is the last pixel inside, hence the + 1: at a width of 120, `inner` ends
        // at 109 and the icon covers 92 to 109.
        const QRect iconRect = QStyle::visualRect(
            layoutDirection(), inner,
            QRect(inner.right() - iconSize + 1, inner.center().y() - iconSize / 2, iconSize, iconSize));
        const QRect textRect = QStyle::visualRect(layoutDirection(), inner, inner.adjusted(0, 0, -(iconSize + 8), 0));
        painter.drawPixmap(iconRect, MaterialIcon::pixmap(QStringLiteral("calendar_today"), m_theme.mutedText, iconSize,
                                                          devicePixelRatioF()));
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
        painter.drawText(textRect, int(Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine),
                         fontMetrics().elidedText(m_date, Qt::ElideRight, textRect.width()));
    }

private:
    const Theme &m_theme;
    QString m_date;
};
} // namespace

void DateField::setPickerForTests(Picker replacement)
{
    // Affects all fields at once; an empty function brings the dialog back.
    picker() = std::move(replacement);
}

DateField::DateField(const Translator &translator, const Theme &theme, const char *label, const std::string &value,
                     std::function<void(const std::string &)> onPick, QWidget *parent)
    : QWidget(parent), m_translator(translator), m_caption(new QLabel(this)), m_button(new DateButton(theme, this)),
      m_onPick(std::move(onPick))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_caption->setProperty("muted", true);
    m_caption->setBuddy(m_button);
    column->addWidget(m_caption);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    line->addWidget(m_button, 1);
    column->addLayout(line);
    // The task is dropped on purpose: QCoro lets the coroutine run on to its end without it, and
    // pick() itself guards against the field going away.
    connect(m_button, &QAbstractButton::clicked, this, [this] { [[maybe_unused]] auto picking = pick(); });
    setLabel(label);
    setValue(value);
    showValue();
}

void DateField::setClearable(const Translator &translator)
{
    if (m_clear)
        return;
    auto *clear = new QToolButton(this);
    clear->setObjectName(QStringLiteral("clearDate"));
    clear->setAutoRaise(true);
    clear->setIcon(MaterialIcon::icon(QStringLiteral("close"), palette().color(QPalette::Text), 18));
    LiveText::setAccessibleName(clear, translator, "Clear the date");
    LiveText::setToolTip(clear, translator, "Clear the date");
    // Item 0 of the column is the caption and item 1 the line with the button, as the constructor
    // adds them. setCheck() appends after both, so the index holds in either call order.
    static_cast<QHBoxLayout *>(layout()->itemAt(1)->layout())->addWidget(clear);
    m_clear = clear;
    m_clear->setVisible(!m_value.empty());
    connect(clear, &QAbstractButton::clicked, this, [this] {
        // The same order as at the end of pick(): the value and m_picked are set before the owner
        // is told, so a recheck() made during m_onPick already sees the new state.
        setValue({});
        m_picked = true;
        m_onPick({});
        recheck();
    });
}

void DateField::setLabel(const char *label)
{
    if (m_label && std::strcmp(m_label, label) == 0)
        return;
    // Keeps the pointer and not a copy, so the label has to outlive the field, as a string literal
    // does.
    m_label = label;
    LiveText::setText(m_caption, m_translator, label);
    LiveText::setAccessibleName(m_button, m_translator, label);
}

void DateField::setValue(const std::string &value)
{
    // The second test lets the constructor's first call through when the value is empty: m_value
    // is equal already, but nothing has been shown yet.
    if (value == m_value && !shownDate().isEmpty())
        return;
    m_value = value;
    showValue();
    if (m_clear)
        m_clear->setVisible(!value.empty());
}

QString DateField::display(const std::string &value) const
{
    const QString language = m_translator.currentLanguage();
    // English keeps the form's own "Dec 20, 2026"; every other language
    // its medium date, as ICU writes it ("20.12.2026").
    if (language.isEmpty() || language == u"en" || language.startsWith(u"en-"))
        return QString::fromStdString(displayDate(value));
    // One formatter a language for the whole run: ICU's take milliseconds
    // to open.
    static std::map<QString, std::unique_ptr<LocaleFormat>> formats;
    // A missing language gets a null entry here, filled just below. The map is shared by all
    // fields without a lock, so it belongs to the interface thread.
    auto &format = formats[language];
    if (!format)
        format = std::make_unique<LocaleFormat>(language.toStdString());
    return QString::fromStdString(format->date(value));
}

void DateField::showValue()
{
    const QString shown = display(m_value);
    static_cast<DateButton *>(m_button)->setDate(shown);
    m_button->setAccessibleDescription(shown);
}

void DateField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // setValue() would return early, as the stored date has not changed, so the text is made again
    // directly.
    if (event->type() == QEvent::LanguageChange)
        showValue();
}

QString DateField::shownDate() const
{
    return static_cast<DateButton *>(m_button)->date();
}

QAbstractButton *DateField::button() const
{
    return m_button;
}

QCoro::Task<> DateField::pick()
{
    // The field may be deleted while the picker is open; no member is touched after the wait until
    // this pointer has been tested.
    QPointer<DateField> self(this);
    const auto parsed = parseIsoDate(m_value);
    // An empty or unreadable value opens the picker on today.
    const QDate initial = parsed ? QDate(parsed->year, parsed->month, parsed->day) : QDate::currentDate();
    auto asking = picker() ? picker()(initial) : platformPicker(initial, m_translator);
    const std::optional<QDate> chosen = co_await asking;
    if (!self || !chosen || !chosen->isValid())
        co_return;
    const std::string picked = formatIsoDate({chosen->year(), chosen->month(), chosen->day()});
    // Returns early if the same date was confirmed again, but m_onPick is still called.
    setValue(picked);
    m_picked = true;
    m_onPick(picked);
    recheck();
}

void DateField::setCheck(std::function<QString(const QString &)> check)
{
    m_check = std::move(check);
    // A later call swaps the check and reuses the one error line.
    if (!m_error) {
        m_error = new FieldError(m_button, this);
        static_cast<QVBoxLayout *>(layout())->addWidget(m_error);
    }
}

void DateField::recheck()
{
    // Before the user has picked or cleared, nothing is reported. The check receives the text as
    // shown, not the ISO value.
    if (m_check && m_picked)
        m_error->setReason(m_check(shownDate()));
}

QString DateField::error() const
{
    return m_error ? m_error->reason() : QString();
}

} // namespace fennick
