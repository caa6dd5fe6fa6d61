/*
 * Shows a form for an optional repeat rule and turns its fields back into one. The constructor
 * fills the form from the current rule, recurrence() reads the widgets afresh on each call, and
 * accept() puts that reading through recurrenceProblem() before the dialog may close. The stop
 * button sets m_stop and closes past that check, after which recurrence() yields nothing.
 */
#include "RecurrenceDialog.h"

#include "core/IsoDate.h"
#include "core/Recurrence.h"
#include "kit/Translator.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace fennick {

RecurrenceDialog::RecurrenceDialog(const Translator &translator, const std::optional<Recurrence> &current,
                                   QWidget *parent)
    : QDialog(parent), m_translator(translator), m_every(new QSpinBox(this)), m_unit(new QComboBox(this)),
      m_end(new QLineEdit(this)), m_count(new QSpinBox(this)), m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("recurrenceDialog"));
    setWindowTitle(translator.tr("Repeat this invoice"));
    auto *column = new QVBoxLayout(this);
    auto *intro = new QLabel(
        translator.tr(
            "Each repeat is prepared as a draft when Fennick starts on or after its date; nothing is issued or sent without you."),
        this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto *form = new QFormLayout;
    m_every->setObjectName(QStringLiteral("repeatEvery"));
    m_every->setRange(1, Recurrence::maxEvery);
    m_every->setAccessibleName(translator.tr("Every"));
    m_unit->setObjectName(QStringLiteral("repeatUnit"));
    m_unit->addItems({translator.tr("weeks"), translator.tr("months")});
    // The order of the items carries meaning: index 0 is weeks and 1 is months, both in the
    // prefill below and in recurrence(). Adding or reordering units means changing all three
    // places.
    m_unit->setCurrentIndex(1);
    auto *every = new QHBoxLayout;
    every->addWidget(m_every);
    every->addWidget(m_unit, 1);
    form->addRow(translator.tr("Every"), every);
    m_end->setObjectName(QStringLiteral("repeatEnd"));
    m_end->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    m_end->setMaxLength(10);
    m_end->setAccessibleName(translator.tr("Ends on (optional)"));
    form->addRow(translator.tr("Ends on (optional)"), m_end);
    m_count->setObjectName(QStringLiteral("repeatCount"));
    m_count->setRange(0, Recurrence::maxCount);
    // QSpinBox shows this text at its minimum, so 0 reads as "No limit"; recurrence() then leaves
    // the count unset.
    m_count->setSpecialValueText(translator.tr("No limit"));
    m_count->setAccessibleName(translator.tr("Repeats at most"));
    form->addRow(translator.tr("Repeats at most"), m_count);
    column->addLayout(form);
    m_problem->setObjectName(QStringLiteral("repeatProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    column->addWidget(m_problem);
    // Without a current rule the form stands at every 1 month, no end and no limit.
    if (current) {
        m_every->setValue(current->every);
        m_unit->setCurrentIndex(current->unit == RepeatUnit::week ? 0 : 1);
        m_end->setText(QString::fromStdString(current->endDate));
        m_count->setValue(current->count.value_or(0));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(translator.tr("Save"));
    buttons->button(QDialogButtonBox::Cancel)->setText(translator.tr("Cancel"));
    if (current) {
        QPushButton *stop = buttons->addButton(translator.tr("Stop repeating"), QDialogButtonBox::DestructiveRole);
        stop->setObjectName(QStringLiteral("repeatStop"));
        connect(stop, &QPushButton::clicked, this, [this] {
            m_stop = true;
            // The qualified call skips this class's accept(), so a half-typed end date cannot hold
            // up stopping. m_stop is set first, because closing emits signals whose receivers may
            // read recurrence().
            QDialog::accept();
        });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &RecurrenceDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

std::optional<Recurrence> RecurrenceDialog::recurrence() const
{
    if (m_stop)
        return std::nullopt;
    Recurrence recurrence;
    recurrence.every = m_every->value();
    recurrence.unit = m_unit->currentIndex() == 0 ? RepeatUnit::week : RepeatUnit::month;
    // An end of spaces only becomes the empty string, the same as a field left empty.
    recurrence.endDate = m_end->text().trimmed().toStdString();
    if (m_count->value() > 0)
        recurrence.count = m_count->value();
    return recurrence;
}

void RecurrenceDialog::accept()
{
    // The dereference relies on m_stop being false: the stop button, which sets it, does not come
    // through here. Any problem is reported against the end date, the one field typed freely; the
    // spin boxes keep their numbers in range.
    if (!recurrenceProblem(*recurrence()).empty()) {
        m_problem->setText(m_translator.tr("Enter the end as YYYY-MM-DD, or leave it empty."));
        m_problem->show();
        m_end->setFocus();
        m_end->selectAll();
        return;
    }
    QDialog::accept();
}

} // namespace fennick
