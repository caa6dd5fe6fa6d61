/*
 * Builds a grid with one line per creditable invoice row and reads the answer back from the same
 * widgets. The constructor fills m_rows with each row's place in the invoice, its invoiced
 * quantity and its two widgets. creditedRows() turns that list into the result, and enableCredit()
 * asks it whether the Credit button may be pressed, so button and result follow one rule.
 */
#include "CreditDialog.h"

#include "core/InvoiceDocument.h"
#include "core/Money.h"
#include "core/UnicodeText.h"
#include "kit/Translator.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace fennick {

namespace {
// Counts the decimals a quantity needs by multiplying by ten until it is whole within 1e-9,
// stopping at six. For 1.125 it passes 11.25 and 112.5, reaches 1125 and returns 3.
int decimalsOf(double qty)
{
    int decimals = 0;
    while (decimals < 6 && std::abs(qty - std::round(qty)) > 1e-9) {
        qty *= 10;
        ++decimals;
    }
    return decimals;
}
} // namespace

CreditDialog::CreditDialog(const InvoiceDocument &invoice, const Translator &translator, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("creditDialog"));
    const QString number = QString::fromStdString(invoice.invoiceNumber);
    setWindowTitle(translator.tr("Credit invoice {number}", {{QStringLiteral("number"), number}}));
    auto *column = new QVBoxLayout(this);
    auto *intro = new QLabel(translator.tr("Choose the rows to credit and how much of each."), this);
    intro->setWordWrap(true);
    column->addWidget(intro);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(0, 1);
    for (std::size_t i = 0; i < invoice.items.size(); ++i) {
        const LineItem &item = invoice.items[i];
        if (isBlank(item.description) || item.qty <= 0)
            continue;
        const int line = int(m_rows.size());
        // A check box reads "&" as the mark of its shortcut key.
        auto *chosen = new QCheckBox(
            QString::fromStdString(item.description).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        chosen->setObjectName(QStringLiteral("creditRow%1").arg(i));
        chosen->setChecked(true);
        auto *qty = new QDoubleSpinBox(this);
        qty->setObjectName(QStringLiteral("creditQty%1").arg(i));
        qty->setAccessibleName(translator.tr("Quantity to credit"));
        // Hundredths, or as many decimals as the invoiced quantity has.
        qty->setDecimals(std::max(2, decimalsOf(item.qty)));
        // The decimals must be set before this, because the box rounds its range to them: at the
        // default two, a maximum of 0.123 would become 0.12. The range must come before the value,
        // which is clamped to it.
        qty->setRange(0, item.qty);
        qty->setValue(item.qty);
        auto *price = new QLabel(
            QStringLiteral("\u00d7 ") + QString::fromStdString(formatMoney(invoice.currency, item.rate)), this);
        grid->addWidget(chosen, line, 0);
        grid->addWidget(qty, line, 1);
        grid->addWidget(price, line, 2);
        // Connected after the check box and quantity have their first values, so enableCredit()
        // cannot run while m_credit is still null.
        connect(chosen, &QCheckBox::toggled, this, [this, qty](bool on) {
            qty->setEnabled(on);
            enableCredit();
        });
        connect(qty, &QDoubleSpinBox::valueChanged, this, &CreditDialog::enableCredit);
        m_rows.push_back({i, item.qty, chosen, qty});
    }
    column->addLayout(grid);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_credit = buttons->button(QDialogButtonBox::Ok);
    m_credit->setObjectName(QStringLiteral("creditConfirm"));
    m_credit->setText(translator.tr("Credit"));
    buttons->button(QDialogButtonBox::Cancel)->setText(translator.tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    // Sets the first state by hand, since no signal has fired yet. An invoice without creditable
    // rows starts with Credit disabled.
    enableCredit();
}

std::vector<CreditedRow> CreditDialog::creditedRows() const
{
    std::vector<CreditedRow> rows;
    for (const Row &row : m_rows) {
        // At its top the box stands for all that was invoiced, however many
        // decimals that has.
        const double qty = row.qty->value() >= row.qty->maximum() ? row.invoiced : row.qty->value();
        if (row.chosen->isChecked() && qty > 0)
            rows.push_back({row.index, qty});
    }
    return rows;
}

void CreditDialog::enableCredit()
{
    m_credit->setEnabled(!creditedRows().empty());
}

} // namespace fennick
