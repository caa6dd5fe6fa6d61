#include "LineItemRow.h"

#include "FittedLabel.h"
#include "FormTextField.h"
#include "core/DocumentJson.h"
#include "core/Money.h"
#include "core/UnicodeText.h"
#include "kit/LiveText.h"
#include "kit/Theme.h"
#include "kit/ThemedIcon.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace fennick {

namespace {
std::string_view view(const std::string &text)
{
    return text;
}
} // namespace

LineItemRow::LineItemRow(Workspace &workspace, const Translator &translator, const Theme &theme, int index,
                         std::function<void()> edited, QWidget *parent)
    : QFrame(parent), m_workspace(workspace), m_index(index), m_edited(std::move(edited)),
      m_amount(new FittedLabel(this))
{
    setObjectName(QStringLiteral("item-%1").arg(index));
    setProperty("itemRow", true);
    const auto item = [this]() -> LineItem & { return m_workspace.document().items[std::size_t(m_index)]; };
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 8, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    m_description =
        new FormTextField(translator, "Description", QString(), 140, 1, FormTextField::Keyboard::text,
                          {[item] { return QString::fromStdString(item().description); },
                           [item](const QString &text) { return trimmed(text.toStdString()) == item().description; },
                           [this, item](const QString &text) {
                               item().description = trimmed(text.toStdString());
                               m_edited();
                           }},
                          this);
    m_description->setObjectName(QStringLiteral("itemDescription"));
    LiveText::setPlaceholder(m_description->input(), translator, "Service or product");
    grid->addWidget(m_description, 0, 0, 1, 3);
    auto *remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("itemRemove"));
    remove->setProperty("iconButton", true);
    ThemedIcon::set(remove, QStringLiteral("close"), ThemedIcon::Role::mutedText, 20, theme);
    // Not translated.
    remove->setToolTip(QStringLiteral("Remove item %1").arg(index + 1));
    remove->setAccessibleName(remove->toolTip());
    connect(remove, &QToolButton::clicked, this, [this] { m_workspace.removeItem(m_index); });
    grid->addWidget(remove, 0, 3, Qt::AlignBottom);

    m_qty = new FormTextField(
        translator, "Qty", QString(), 32, 1, FormTextField::Keyboard::decimal,
        {[item] { return QString::fromStdString(numberFieldText(item().qty)); },
         [item](const QString &text) { return readNumber(view(text.toStdString()), maxQuantity) == item().qty; },
         [this, item](const QString &text) {
             item().qty = readNumber(view(text.toStdString()), maxQuantity);
             m_edited();
         }},
        this);
    m_qty->setObjectName(QStringLiteral("itemQty"));
    m_qty->setFixedWidth(80);
    grid->addWidget(m_qty, 1, 0);
    m_rate = new FormTextField(
        translator, "Rate", QStringLiteral("0"), 32, 1, FormTextField::Keyboard::decimal,
        {[item] { return item().rate == 0 ? QString() : QString::fromStdString(numberFieldText(item().rate)); },
         [item](const QString &text) { return readNumber(view(text.toStdString()), maxRate) == item().rate; },
         [this, item](const QString &text) {
             item().rate = readNumber(view(text.toStdString()), maxRate);
             m_edited();
         }},
        this);
    m_rate->setObjectName(QStringLiteral("itemRate"));
    grid->addWidget(m_rate, 1, 1);
    m_amount->setObjectName(QStringLiteral("itemAmount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_amount->font();
    bold.setWeight(QFont::Bold);
    m_amount->setFont(bold);
    LiveText::setAccessibleDescription(m_amount, translator, "Amount");
    grid->addWidget(m_amount, 1, 2, 1, 2, Qt::AlignRight | Qt::AlignBottom);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    refreshAmount();
}

void LineItemRow::syncFromDocument()
{
    if (std::size_t(m_index) >= m_workspace.document().items.size())
        return;
    m_description->syncFromDocument();
    m_qty->syncFromDocument();
    m_rate->syncFromDocument();
    refreshAmount();
}

void LineItemRow::refreshAmount()
{
    const auto &items = m_workspace.document().items;
    if (std::size_t(m_index) >= items.size())
        return;
    const QString text =
        QString::fromStdString(formatMoney(m_workspace.document().currency, lineAmount(items[std::size_t(m_index)])));
    if (m_amount->text() == text)
        return;
    m_amount->setText(text);
    m_amount->setAccessibleName(text);
}

} // namespace fennick
