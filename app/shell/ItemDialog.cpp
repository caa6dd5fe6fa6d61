/*
 * Shows one catalogue item in a form and turns the typed text back into an ItemRecord. The
 * constructor keeps the given item and fills the fields from it; the edits then live in the fields
 * until item() reads them. accept() checks the numbers with the same decimal() that item()
 * converts them with, so a record taken after acceptance has a description and numbers in range.
 * Nothing is saved here: the caller takes item() once the dialog has finished.
 */
#include "ItemDialog.h"

#include "core/DocumentLanguage.h"
#include "core/Money.h"
#include "kit/LanguageOption.h"
#include "kit/Translator.h"
#include "register/RegisterRecord.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace fennick {

namespace {
// Gives nothing when the text cannot be parsed, is negative or exceeds max. The number is held as
// whole ten-thousandths first: "120.50" becomes 1205000 and then 120.5. With max 100, "100" passes
// and "100.01" does not.
std::optional<double> decimal(const QLineEdit *edit, double max)
{
    const auto minor = parseMinorUnits(edit->text().toStdString(), 4);
    if (!minor || *minor < 0 || double(*minor) / 1e4 > max)
        return std::nullopt;
    return double(*minor) / 1e4;
}
} // namespace

ItemDialog::ItemDialog(const Translator &translator, ItemRecord item, QWidget *parent)
    : QDialog(parent), m_translator(translator), m_item(std::move(item)), m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("itemDialog"));
    setWindowTitle(translator.tr("Edit item"));
    auto *form = new QFormLayout(this);
    const auto line = [&](const QString &label, const QString &value, const QString &name, int length) {
        auto *edit = new QLineEdit(value, this);
        edit->setObjectName(name);
        edit->setMaxLength(length);
        edit->setAccessibleName(label);
        form->addRow(label, edit);
        return edit;
    };
    m_description = line(translator.tr("Description"), QString::fromStdString(m_item.description),
                         QStringLiteral("itemDescription"), 140);
    m_price = line(translator.tr("Rate"), QString::fromStdString(numberFieldText(m_item.unitPrice)),
                   QStringLiteral("itemPrice"), 20);
    m_unit = line(translator.tr("Unit"), QString::fromStdString(m_item.unit), QStringLiteral("itemUnit"), 12);
    m_tax = line(translator.tr("Tax %"),
                 m_item.taxRate ? QString::fromStdString(numberFieldText(*m_item.taxRate)) : QString(),
                 QStringLiteral("itemTaxRate"), 8);
    for (const std::string_view language : documentLanguages) {
        if (language == "en")
            continue;
        const std::string code(language);
        const auto found = m_item.descriptions.find(code);
        // Keyed by language code, so item() can walk the same map to collect the translations.
        m_translations[code] =
            line(languageOption(QString::fromStdString(code)).nativeNameText(),
                 found == m_item.descriptions.end() ? QString() : QString::fromStdString(found->second),
                 QStringLiteral("itemDescription-") + QString::fromStdString(code), 140);
    }
    m_problem->setObjectName(QStringLiteral("itemProblem"));
    m_problem->hide();
    form->addRow(m_problem);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(translator.tr("Save"));
    buttons->button(QDialogButtonBox::Cancel)->setText(translator.tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ItemDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ItemRecord ItemDialog::item() const
{
    // Starts from the item given, so whatever the form has no field for comes through unchanged.
    ItemRecord item = m_item;
    item.description = m_description->text().trimmed().toStdString();
    // accept() refuses an unreadable rate, so the 0 can stand only in a dialog that was not
    // accepted.
    item.unitPrice = decimal(m_price, 1e9).value_or(0);
    item.unit = m_unit->text().trimmed().toStdString();
    // Blank means the item has no tax rate of its own, which differs from a typed 0.
    item.taxRate = m_tax->text().trimmed().isEmpty() ? std::nullopt : decimal(m_tax, 100);
    // Rebuilt from the fields, so a translation the user blanked is dropped rather than kept as
    // empty text.
    item.descriptions.clear();
    for (const auto &[code, edit] : m_translations) {
        const QString text = edit->text().trimmed();
        if (!text.isEmpty())
            item.descriptions[code] = text.toStdString();
    }
    return item;
}

void ItemDialog::accept()
{
    const bool rateBad = !m_tax->text().trimmed().isEmpty() && !decimal(m_tax, 100);
    if (m_description->text().trimmed().isEmpty() || !decimal(m_price, 1e9) || rateBad) {
        m_problem->setText(
            m_translator.tr("An item needs a description; the rate and tax rate are numbers such as 120.50."));
        m_problem->show();
        // Without the base call the dialog stays open and keeps what was typed.
        return;
    }
    QDialog::accept();
}

} // namespace fennick
