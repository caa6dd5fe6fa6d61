/*
 * Shows the document's subtotal, discount, taxes and total as rows of a grid. refresh() empties
 * the grid and builds it again from the workspace's current document, with the figures taken from
 * a single tax breakdown. The constructor fills the card once and connects to no signal, so a
 * later change of the document shows at the next call of refresh().
 */
#include "TotalsCard.h"

#include "core/Money.h"
#include "core/TaxBreakdown.h"
#include "kit/FittedLabel.h"
#include "kit/Translator.h"
#include "pdf/TaxTexts.h"
#include "workspace/Workspace.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>

namespace fennick {

TotalsCard::TotalsCard(Workspace &workspace, const Translator &translator, QWidget *parent)
    : QFrame(parent), m_workspace(workspace), m_translator(translator), m_rows(new QGridLayout(this))
{
    setObjectName(QStringLiteral("totalsCard"));
    setProperty("card", true);
    m_rows->setContentsMargins(16, 14, 16, 14);
    m_rows->setVerticalSpacing(8);
    // The amounts take the spare width, which lets them align to the card's right edge.
    m_rows->setColumnStretch(1, 1);
    refresh();
}

void TotalsCard::refresh()
{
    // Taking the first item moves the others up, until takeAt() gives null. A layout item does not
    // own its widget, so both are deleted, the widget first because it is reached through the
    // item.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const InvoiceDocument &doc = m_workspace.document();
    const TaxBreakdown breakdown = taxBreakdown(doc);
    const Totals &totals = breakdown.totals;
    int row = 0;
    // The fixed names in the interface language; the value's object name
    // keeps the English one.
    const auto addRow = [&](const QString &label, const QString &value, bool emphasised, QString shown = {}) {
        // An empty text means that the label itself is to be translated; the tax groups pass a
        // finished text instead.
        if (shown.isEmpty())
            shown = m_translator.tr(label);
        auto *name = new QLabel(shown, this);
        auto *amount = new FittedLabel(value, this);
        name->setObjectName(QStringLiteral("totalsLabel"));
        amount->setObjectName(QStringLiteral("totalsValue-") + label);
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        amount->setAccessibleName(value);
        // Label and amount are separate widgets, so the amount carries its label as a description
        // for assistive technology.
        amount->setAccessibleDescription(shown);
        if (emphasised) {
            QFont big = amount->font();
            // Relative to the label's own font: 10 points become 14.
            big.setPointSizeF(big.pointSizeF() * 1.4);
            big.setWeight(QFont::ExtraBold);
            amount->setFont(big);
            QFont bold = name->font();
            bold.setWeight(QFont::Bold);
            name->setFont(bold);
        }
        m_rows->addWidget(name, row, 0);
        m_rows->addWidget(amount, row, 1);
        ++row;
    };
    const auto money = [&](double x) {
        // The digits are chosen for the document, not for each amount, so the figures in the right
        // column are formatted alike.
        return QString::fromStdString(formatMoney(doc.currency, x, amountDigits(doc)));
    };
    addRow(QStringLiteral("Subtotal"), money(totals.subtotal), false);
    if (totals.discountRate > 0)
        // The left-to-right mark keeps the minus in front of the amount in a
        // right-to-left interface too: on its own, a leading minus is weak
        // and the paragraph's direction would put it after the amount.
        addRow(QStringLiteral("Discount"), QStringLiteral("\u200e\u2212") + money(totals.discount), false);
    const std::string label = taxLabelOf(doc);
    // Several groups get a row each: 20% on 100 and 5% on 40 give two rows, with 20 and 2 as their
    // tax. A single group needs no base beside it and is shown as one plain row, left out when the
    // rate is 0.
    if (breakdown.groups.size() > 1) {
        for (const TaxGroup &group : breakdown.groups)
            addRow(QString::fromStdString(taxGroupLabel(label, group, doc.currency)), money(group.tax), false,
                   m_translator.tr(
                       "{label} {rate}% on {amount}",
                       {{QStringLiteral("label"), m_translator.tr(QString::fromStdString(label))},
                        {QStringLiteral("rate"), QString::fromStdString(percentText(group.rate))},
                        {QStringLiteral("amount"), QString::fromStdString(formatMoney(doc.currency, group.base))}}));
    } else if (totals.taxRate > 0) {
        addRow(QString::fromStdString(label), money(totals.tax), false);
    }
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    // The divider spans both columns and uses up a row number, which puts the total below it and
    // not in the same cells.
    m_rows->addWidget(divider, row++, 0, 1, 2);
    addRow(QStringLiteral("Total"), money(totals.total), true);
}

} // namespace fennick
