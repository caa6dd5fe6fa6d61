/*
 * Builds a form over a copy of one client record and hands the edited record back through
 * client(). The constructor fills the fields from the copy, accept() refuses to close without a
 * name, and client() reads the fields again, tidying them on the way. Nothing is saved here: the
 * caller reads the result after the dialog has been accepted.
 */
#include "ClientDialog.h"

#include "core/CountryCodes.h"
#include "kit/Translator.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace fennick {

ClientDialog::ClientDialog(const Translator &translator, ClientRecord client, QWidget *parent)
    : QDialog(parent), m_client(std::move(client))
{
    setObjectName(QStringLiteral("clientDialog"));
    setWindowTitle(translator.tr("Edit client"));
    auto *form = new QFormLayout(this);
    // Makes one labelled text row. The label serves both as the visible text and as the accessible
    // name. The length limit also applies to the value passed in: QLineEdit cuts a longer one.
    const auto line = [&](const char *label, const std::string &value, const char *name, int length) {
        auto *edit = new QLineEdit(QString::fromStdString(value), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setMaxLength(length);
        edit->setAccessibleName(translator.tr(label));
        form->addRow(translator.tr(label), edit);
        return edit;
    };
    m_name = line("Client name", m_client.name, "clientName", 120);
    m_email = line("Client email", m_client.email, "clientEmail", 120);
    m_street = line("Client street", m_client.street, "clientStreet", 120);
    m_building = line("Client building number", m_client.buildingNumber, "clientBuildingNumber", 16);
    m_postcode = line("Postcode", m_client.postcode, "clientPostcode", 16);
    m_city = line("City", m_client.city, "clientCity", 120);
    m_country = line("Country", m_client.country, "clientCountry", 2);
    m_vat = line("Client VAT ID", m_client.vatId, "clientVatId", 40);
    m_reference = line("Buyer reference (optional)", m_client.buyerReference, "clientBuyerReference", 120);
    m_days = new QSpinBox(this);
    m_days->setObjectName(QStringLiteral("clientPaymentDays"));
    // -1 stands for no payment term of the client's own. It has to be the minimum, because a spin
    // box shows its special text only at that value.
    m_days->setRange(-1, 366);
    m_days->setSpecialValueText(translator.tr("As the document says"));
    m_days->setValue(m_client.paymentDays.value_or(-1));
    m_days->setAccessibleName(translator.tr("Payment terms (days)"));
    form->addRow(translator.tr("Payment terms (days)"), m_days);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Save)->setText(translator.tr("Save"));
    buttons->button(QDialogButtonBox::Cancel)->setText(translator.tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ClientDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ClientRecord ClientDialog::client() const
{
    // Starts from the original record so that what the form does not show, such as the id, is
    // carried over unchanged.
    ClientRecord client = m_client;
    const auto text = [](const QLineEdit *edit) { return edit->text().trimmed().toStdString(); };
    client.name = text(m_name);
    client.email = text(m_email);
    client.street = text(m_street);
    client.buildingNumber = text(m_building);
    client.postcode = text(m_postcode);
    client.city = text(m_city);
    // Raised to upper case before the check, so "de" is tested as "DE". Text that is not a country
    // code comes back as an empty country, without a message.
    client.country = m_country->text().trimmed().toUpper().toStdString();
    if (!isCountryCode(client.country))
        client.country.clear();
    client.vatId = text(m_vat);
    client.buyerReference = text(m_reference);
    // Undoes the mapping of the constructor: -1 becomes no value, while 0 stays a real term of
    // zero days.
    client.paymentDays = m_days->value() < 0 ? std::nullopt : std::optional<int>(m_days->value());
    return client;
}

// A name of blanks alone counts as missing: the dialog stays open and the focus goes to the name
// field.
void ClientDialog::accept()
{
    if (m_name->text().trimmed().isEmpty()) {
        m_name->setFocus();
        return;
    }
    QDialog::accept();
}

} // namespace fennick
