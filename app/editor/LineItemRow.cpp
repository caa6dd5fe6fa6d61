#include "LineItemRow.h"

#include "kit/FittedLabel.h"
#include "FormTextField.h"
#include "SuggestionPopup.h"
#include "core/DocumentJson.h"
#include "core/Money.h"
#include "core/TaxBreakdown.h"
#include "core/UnicodeText.h"
#include "kit/LiveText.h"
#include "kit/Theme.h"
#include "kit/ThemedIcon.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace fennick {

namespace {
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}
} // namespace

// A value of the item at this row's index.
template<typename Member, typename Store, typename Show>
TextBinding LineItemRow::itemBinding(Member member, Store store, Show show)
{
    return {m_workspace, [ this, member ]() -> auto &{return member(m_workspace.document().items[std::size_t(m_index)]);
}
, store, show
}; // namespace fennick
}

LineItemRow::LineItemRow(Workspace &workspace, const Translator &translator, const Theme &theme, int index,
                         QWidget *parent)
    : QFrame(parent), m_workspace(workspace), m_index(index), m_amount(new FittedLabel(this))
{
    setObjectName(QStringLiteral("item-%1").arg(index));
    setProperty("itemRow", true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(12, 10, 8, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    m_description = new FormTextField(
        translator, "Description", QString(), 140, 1, FormTextField::Keyboard::text,
        itemBinding([](LineItem &item) -> std::string & { return item.description; }, TextBinding::trimmedText, q),
        this);
    m_description->setObjectName(QStringLiteral("itemDescription"));
    LiveText::setPlaceholder(m_description->input(), translator, "Service or product");
    SuggestionPopup::forItems(m_description->input(), m_workspace, [this] { return m_index; });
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

    m_qty = new FormTextField(translator, "Qty", QString(), 32, 1, FormTextField::Keyboard::decimal,
                              itemBinding([](LineItem &item) -> double & { return item.qty; },
                                          TextBinding::numberUpTo(maxQuantity), TextBinding::numberText),
                              this);
    m_qty->setObjectName(QStringLiteral("itemQty"));
    m_qty->setFixedWidth(80);
    grid->addWidget(m_qty, 1, 0);
    m_rate = new FormTextField(translator, "Rate", QStringLiteral("0"), 32, 1, FormTextField::Keyboard::decimal,
                               itemBinding([](LineItem &item) -> double & { return item.rate; },
                                           TextBinding::numberUpTo(maxRate), TextBinding::numberOrBlank),
                               this);
    m_rate->setObjectName(QStringLiteral("itemRate"));
    grid->addWidget(m_rate, 1, 1);
    m_amount->setObjectName(QStringLiteral("itemAmount"));
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = m_amount->font();
    bold.setWeight(QFont::Bold);
    m_amount->setFont(bold);
    LiveText::setAccessibleDescription(m_amount, translator, "Amount");
    grid->addWidget(m_amount, 1, 2, Qt::AlignRight | Qt::AlignBottom);

    // Created after the inputs above, so the keyboard reaches them in the
    // order they are read.
    m_more = new QToolButton(this);
    m_more->setObjectName(QStringLiteral("itemMore"));
    m_more->setProperty("iconButton", true);
    m_more->setCheckable(true);
    // An icon, like the row's remove button: the text "\u22ef" is not in
    // Public Sans, and finding a font that has it cost start-up a fontconfig
    // query and a font of its own.
    ThemedIcon::set(m_more, QStringLiteral("more_horiz"), ThemedIcon::Role::mutedText, 20, theme);
    LiveText::setToolTip(m_more, translator, "Unit, discount and tax");
    LiveText::setAccessibleName(m_more, translator, "Unit, discount and tax");
    grid->addWidget(m_more, 1, 3, Qt::AlignBottom);

    m_extras = new QWidget(this);
    m_extras->setObjectName(QStringLiteral("itemExtras"));
    auto *extras = new QHBoxLayout(m_extras);
    extras->setContentsMargins(0, 0, 0, 0);
    extras->setSpacing(8);
    m_unit = new FormTextField(
        translator, "Unit", QString(), int(maxUnitLength), 1, FormTextField::Keyboard::text,
        itemBinding([](LineItem &item) -> std::string & { return item.unit; }, TextBinding::trimmedText, q), m_extras);
    m_unit->setObjectName(QStringLiteral("itemUnit"));
    LiveText::setPlaceholder(m_unit->input(), translator, "h, day, pcs");
    m_unit->setFixedWidth(80);
    m_discount =
        new FormTextField(translator, "Discount %", QStringLiteral("0"), 32, 1, FormTextField::Keyboard::decimal,
                          itemBinding([](LineItem &item) -> double & { return item.discountRate; },
                                      TextBinding::numberUpTo(maxPercent), TextBinding::numberOrBlank),
                          m_extras);
    m_discount->setObjectName(QStringLiteral("itemDiscount"));
    // Emptied, or at the document's rate, the row takes the document's rate.
    const auto ownRate = [this, rate = TextBinding::numberUpTo(maxPercent)](const QString &text) {
        const double typed = rate(text);
        return trimmed(text.toStdString()).empty() || typed == m_workspace.document().taxRate ? std::optional<double>()
                                                                                              : typed;
    };
    const auto shownRate = [this](const std::optional<double> &own) {
        return TextBinding::numberText(own.value_or(m_workspace.document().taxRate));
    };
    m_tax = new FormTextField(
        translator, "Tax %", QString::fromStdString(numberFieldText(workspace.document().taxRate)), 32, 1,
        FormTextField::Keyboard::decimal,
        itemBinding([](LineItem &item) -> std::optional<double> & { return item.taxRate; }, ownRate, shownRate),
        m_extras);
    m_tax->setObjectName(QStringLiteral("itemTax"));
    extras->addWidget(m_unit);
    extras->addWidget(m_discount, 1);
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

void LineItemRow::syncFromDocument()
{
    if (std::size_t(m_index) >= m_workspace.document().items.size())
        return;
    for (FormTextField *field : {m_description, m_qty, m_rate, m_unit, m_discount, m_tax})
        field->syncFromDocument();
    refreshAmount();
}

void LineItemRow::refreshAmount()
{
    const auto &items = m_workspace.document().items;
    if (std::size_t(m_index) >= items.size())
        return;
    const InvoiceDocument &doc = m_workspace.document();
    const LineItem &item = items[std::size_t(m_index)];
    const QString text =
        QString::fromStdString(formatMoney(doc.currency, rowAmount(item, amountDigits(doc)), amountDigits(doc)));
    if (m_amount->text() != text) {
        m_amount->setText(text);
        m_amount->setAccessibleName(text);
    }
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
