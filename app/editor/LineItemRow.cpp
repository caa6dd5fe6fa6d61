#include "LineItemRow.h"

#include "FittedLabel.h"
#include "FormTextField.h"
#include "core/DocumentJson.h"
#include "core/Money.h"
#include "core/UnicodeText.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QGridLayout>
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
    grid->addWidget(m_amount, 1, 2, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    refreshAmount();
}

void LineItemRow::refreshAmount()
{
    const auto &items = m_workspace.document().items;
    if (std::size_t(m_index) >= items.size())
        return;
    const QString text =
        QString::fromStdString(formatMoney(m_workspace.document().currency, lineAmount(items[std::size_t(m_index)])));
    m_amount->setText(text);
    m_amount->setAccessibleName(text);
}

} // namespace fennick
