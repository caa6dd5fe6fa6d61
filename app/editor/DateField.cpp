#include "DateField.h"

#include "core/IsoDate.h"
#include "core/Money.h"
#include "kit/FileDialogRun.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPointer>
#include <QVBoxLayout>

namespace fennick {

namespace {
QCoro::Task<std::optional<QDate>> platformPicker(QDate initial)
{
    auto *dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("datePicker"));
    auto *column = new QVBoxLayout(dialog);
    auto *calendar = new QCalendarWidget(dialog);
    calendar->setMinimumDate(QDate(2000, 1, 1));
    calendar->setMaximumDate(QDate(2100, 1, 1));
    calendar->setSelectedDate(initial);
    column->addWidget(calendar);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    column->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QPointer<QDialog> shown(dialog);
    auto running = runDialog(dialog);
    const int result = co_await running;
    if (!shown)
        co_return std::nullopt;
    // Read before the dialog goes: the calendar is its child.
    const QDate chosen = calendar->selectedDate();
    shown->deleteLater();
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return chosen;
}

DateField::Picker &picker()
{
    static DateField::Picker current = platformPicker;
    return current;
}
} // namespace

void DateField::setPickerForTests(Picker replacement)
{
    picker() = std::move(replacement);
}

DateField::DateField(const QString &label, const std::string &value, std::function<void(const std::string &)> onPick,
                     QWidget *parent)
    : QPushButton(parent), m_value(value), m_onPick(std::move(onPick))
{
    setText(label + QStringLiteral("\n") + QString::fromStdString(displayDate(value)));
    setAccessibleName(label);
    setAccessibleDescription(QString::fromStdString(displayDate(value)));
    setProperty("outlined", true);
    setStyleSheet(QStringLiteral("text-align: left; padding: 6px 12px;"));
    connect(this, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto picking = pick(); });
}

QCoro::Task<> DateField::pick()
{
    QPointer<DateField> self(this);
    const auto parsed = parseIsoDate(m_value);
    const QDate initial = parsed ? QDate(parsed->year, parsed->month, parsed->day) : QDate::currentDate();
    auto asking = picker()(initial);
    const std::optional<QDate> chosen = co_await asking;
    if (!self || !chosen || !chosen->isValid())
        co_return;
    m_value = formatIsoDate({chosen->year(), chosen->month(), chosen->day()});
    m_onPick(m_value);
}

} // namespace fennick
