#include "EInvoiceInputs.h"

#include "FormTextField.h"
#include "core/EInvoiceFields.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <algorithm>

namespace fennick {

namespace {
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

QVBoxLayout *column(QWidget *&box)
{
    box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}
} // namespace

QWidget *EInvoiceInputs::eInvoiceSwitch()
{
    auto *box = new QCheckBox(m_translator.tr("E-invoice (Factur-X / ZUGFeRD)"));
    box->setObjectName(QStringLiteral("eInvoiceSwitch"));
    box->setChecked(m_workspace.document().eInvoice);
    box->setAccessibleName(box->text());
    QObject::connect(box, &QCheckBox::toggled, box, [workspace = &m_workspace](bool on) {
        workspace->document().eInvoice = on;
        workspace->markStructureChanged(); // shows or hides the e-invoice fields
    });
    return box;
}

QWidget *EInvoiceInputs::businessFields()
{
    return partyFields(false);
}

QWidget *EInvoiceInputs::clientFields()
{
    return partyFields(true);
}

QWidget *EInvoiceInputs::partyFields(bool client)
{
    Translator &t = m_translator;
    InvoiceDocument &doc = m_workspace.document();
    const QString prefix = client ? QStringLiteral("fieldClient") : QStringLiteral("fieldBusiness");
    const auto field = [&](const QString &label, const QString &hint, std::string InvoiceDocument::*member,
                           std::size_t maxLength, const QString &name, bool capitals) {
        auto *input = new FormTextField(label, hint, q(doc.*member), int(maxLength), 1, FormTextField::Keyboard::text,
                                        [workspace = &m_workspace, member, capitals](const QString &text) {
                                            workspace->document().*member =
                                                (capitals ? text.toUpper() : text).toStdString();
                                            workspace->markEdited();
                                        });
        input->setObjectName(prefix + name);
        return input;
    };
    QWidget *box = nullptr;
    QVBoxLayout *layout = column(box);
    auto *address = new QHBoxLayout;
    address->setSpacing(12);
    address->addWidget(field(t.tr("Postcode"), QString(),
                             client ? &InvoiceDocument::clientPostcode : &InvoiceDocument::businessPostcode,
                             maxPostcodeLength, QStringLiteral("Postcode"), false),
                       1);
    address->addWidget(field(t.tr("City"), QString(),
                             client ? &InvoiceDocument::clientCity : &InvoiceDocument::businessCity, maxCityLength,
                             QStringLiteral("City"), false),
                       2);
    address->addWidget(field(t.tr("Country"), QStringLiteral("DE"),
                             client ? &InvoiceDocument::clientCountry : &InvoiceDocument::businessCountry,
                             maxCountryLength, QStringLiteral("Country"), true),
                       1);
    layout->addLayout(address);
    layout->addWidget(field(client ? t.tr("Client VAT ID") : t.tr("VAT ID"), QStringLiteral("DE123456789"),
                            client ? &InvoiceDocument::clientVatId : &InvoiceDocument::businessVatId, maxVatIdLength,
                            QStringLiteral("VatId"), false));
    if (client)
        layout->addWidget(field(t.tr("Buyer reference (optional)"), QString(), &InvoiceDocument::buyerReference,
                                maxBuyerReferenceLength, QStringLiteral("BuyerReference"), false));
    return box;
}

QWidget *EInvoiceInputs::taxCategoryFields()
{
    Translator &t = m_translator;
    const InvoiceDocument &doc = m_workspace.document();
    QWidget *box = nullptr;
    QVBoxLayout *layout = column(box);
    auto *label = new QLabel(t.tr("Rows at 0 % tax are"));
    label->setProperty("muted", true);
    layout->addWidget(label);
    auto *category = new QComboBox;
    category->setObjectName(QStringLiteral("zeroRateCategory"));
    category->addItems({t.tr("Zero-rated"), t.tr("Exempt"), t.tr("Reverse charge"), t.tr("Intra-community supply")});
    category->setCurrentIndex(int(doc.zeroRateCategory));
    category->setAccessibleName(label->text());
    label->setBuddy(category);
    QObject::connect(category, &QComboBox::activated, category, [workspace = &m_workspace](int index) {
        workspace->document().zeroRateCategory = ZeroRateCategory(std::clamp(index, 0, 3));
        workspace->markStructureChanged(); // the reason is asked for only when exempt
    });
    layout->addWidget(category);
    if (doc.zeroRateCategory == ZeroRateCategory::exempt) {
        auto *reason = new FormTextField(t.tr("Reason for the exemption"), QString(), q(doc.exemptionReason),
                                         int(maxExemptionReasonLength), 1, FormTextField::Keyboard::text,
                                         [workspace = &m_workspace](const QString &text) {
                                             workspace->document().exemptionReason = text.toStdString();
                                             workspace->markEdited();
                                         });
        reason->setObjectName(QStringLiteral("fieldExemptionReason"));
        layout->addWidget(reason);
    }
    return box;
}

} // namespace fennick
