#include "LineItemRow.h"

#include "FittedLabel.h"
#include "FormTextField.h"
#include "core/DocumentJson.h"
#include "core/Money.h"
#include "core/TaxBreakdown.h"
#include "core/UnicodeText.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace fennick {

LineItemRow::LineItemRow(Workspace &workspace, Translator &translator, int index, QWidget *parent)
    : QWidget(parent), m_workspace(workspace), m_index(index), m_amount(new FittedLabel(this))
{
    setObjectName(QStringLiteral("item-%1").arg(index));
    const LineItem &item = workspace.document().items[std::size_t(index)];
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto *description = new FormTextField(
        translator.tr("Description"), translator.tr("Service or product"), QString::fromStdString(item.description),
        140, 1, FormTextField::Keyboard::text,
        [this](const QString &text) {
            m_workspace.document().items[std::size_t(m_index)].description = trimmed(text.toStdString());
            m_workspace.markEdited();
        },
        this);
    description->setObjectName(QStringLiteral("itemDescription"));
    grid->addWidget(description, 0, 0, 1, 3);
    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("itemRemove"));
    remove->setProperty("iconButton", true);
    remove->setText(QStringLiteral("\u00d7"));
    // Not translated.
    remove->setToolTip(QStringLiteral("Remove item %1").arg(index + 1));
    remove->setAccessibleName(remove->toolTip());
    connect(remove, &QToolButton::clicked, this, [this] { m_workspace.removeItem(m_index); });
    grid->addWidget(remove, 0, 3, Qt::AlignBottom);

    auto *qty = new FormTextField(
        translator.tr("Qty"), QString(), QString::fromStdString(numberFieldText(item.qty)), 32, 1,
        FormTextField::Keyboard::decimal,
        [this](const QString &text) {
            m_workspace.document().items[std::size_t(m_index)].qty =
                readNumber(std::string_view(text.toStdString()), maxQuantity);
            m_workspace.markEdited();
        },
        this);
    qty->setObjectName(QStringLiteral("itemQty"));
    qty->setFixedWidth(80);
    grid->addWidget(qty, 1, 0);
    auto *rate = new FormTextField(
        translator.tr("Rate"), QStringLiteral("0"),
        item.rate == 0 ? QString() : QString::fromStdString(numberFieldText(item.rate)), 32, 1,
        FormTextField::Keyboard::decimal,
        [this](const QString &text) {
            m_workspace.document().items[std::size_t(m_index)].rate =
                readNumber(std::string_view(text.toStdString()), maxRate);
            m_workspace.markEdited();
        },
        this);
    rate->setObjectName(QStringLiteral("itemRate"));
    grid->addWidget(rate, 1, 1);
    m_amount->setObjectName(QStringLiteral("itemAmount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_amount->font();
    bold.setWeight(QFont::Bold);
    m_amount->setFont(bold);
    m_amount->setAccessibleDescription(QStringLiteral("Amount"));
    grid->addWidget(m_amount, 1, 2, Qt::AlignRight | Qt::AlignBottom);

    // Created after the inputs above, so the keyboard reaches them in the
    // order they are read.
    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("itemMore"));
    m_more->setProperty("iconButton", true);
    m_more->setCheckable(true);
    m_more->setText(QStringLiteral("\u22ef"));
    m_more->setToolTip(translator.tr("Unit, discount and tax"));
    m_more->setAccessibleName(m_more->toolTip());
    grid->addWidget(m_more, 1, 3, Qt::AlignBottom);

    m_extras = new QWidget(this);
    m_extras->setObjectName(QStringLiteral("itemExtras"));
    auto *extras = new QHBoxLayout(m_extras);
    extras->setContentsMargins(0, 0, 0, 0);
    extras->setSpacing(8);
    auto *unit = new FormTextField(
        translator.tr("Unit"), translator.tr("h, day, pcs"), QString::fromStdString(item.unit), int(maxUnitLength), 1,
        FormTextField::Keyboard::text,
        [this](const QString &text) {
            m_workspace.document().items[std::size_t(m_index)].unit = trimmed(text.toStdString());
            m_workspace.markEdited();
        },
        m_extras);
    unit->setObjectName(QStringLiteral("itemUnit"));
    unit->setFixedWidth(80);
    auto *discount = new FormTextField(
        translator.tr("Discount %"), QStringLiteral("0"),
        item.discountRate == 0 ? QString() : QString::fromStdString(numberFieldText(item.discountRate)), 32, 1,
        FormTextField::Keyboard::decimal,
        [this](const QString &text) {
            m_workspace.document().items[std::size_t(m_index)].discountRate =
                readNumber(std::string_view(text.toStdString()), maxPercent);
            m_workspace.markEdited();
        },
        m_extras);
    discount->setObjectName(QStringLiteral("itemDiscount"));
    const double documentRate = workspace.document().taxRate;
    m_tax = new FormTextField(
        translator.tr("Tax %"), QString::fromStdString(numberFieldText(documentRate)),
        QString::fromStdString(numberFieldText(rowTaxRate(item, documentRate))), 32, 1,
        FormTextField::Keyboard::decimal,
        [this](const QString &text) {
            // Emptied, the row takes the document's rate again.
            InvoiceDocument &doc = m_workspace.document();
            const double rate = readNumber(std::string_view(text.toStdString()), maxPercent);
            std::optional<double> &own = doc.items[std::size_t(m_index)].taxRate;
            if (trimmed(text.toStdString()).empty() || rate == doc.taxRate)
                own.reset();
            else
                own = rate;
            m_workspace.markEdited();
        },
        m_extras);
    m_tax->setObjectName(QStringLiteral("itemTax"));
    extras->addWidget(unit);
    extras->addWidget(discount, 1);
    extras->addWidget(m_tax, 1);
    grid->addWidget(m_extras, 2, 0, 1, 4);

    m_more->setChecked(extrasInUse());
    m_extras->setVisible(m_more->isChecked());
    connect(m_more, &QToolButton::toggled, this, [this](bool open) { m_extras->setVisible(open || extrasInUse()); });

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    refreshAmount();
}

bool LineItemRow::extrasInUse() const
{
    const InvoiceDocument &doc = m_workspace.document();
    if (std::size_t(m_index) >= doc.items.size())
        return false;
    const LineItem &item = doc.items[std::size_t(m_index)];
    return rowTaxRate(item, doc.taxRate) != rowTaxRate(LineItem{}, doc.taxRate) || item.discountRate != 0 ||
           !item.unit.empty();
}

void LineItemRow::refreshAmount()
{
    const auto &items = m_workspace.document().items;
    if (std::size_t(m_index) >= items.size())
        return;
    const InvoiceDocument &doc = m_workspace.document();
    const LineItem &item = items[std::size_t(m_index)];
    const QString text = QString::fromStdString(formatMoney(doc.currency, rowAmount(item)));
    m_amount->setText(text);
    m_amount->setAccessibleName(text);
    // A row that takes the document's rate shows the rate as it changes;
    // emptied, its input shows the rate as the hint.
    if (doc.taxRate != m_shownDocumentRate) {
        m_shownDocumentRate = doc.taxRate;
        const QString documentRate = QString::fromStdString(numberFieldText(doc.taxRate));
        auto *tax = qobject_cast<QLineEdit *>(m_tax->input());
        tax->setPlaceholderText(documentRate);
        if (!item.taxRate && !tax->hasFocus())
            tax->setText(documentRate);
    }
    if (extrasInUse() && !m_more->isChecked())
        m_more->setChecked(true);
}

} // namespace fennick
