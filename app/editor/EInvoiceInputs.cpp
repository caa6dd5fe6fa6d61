/*
 * Builds the form inputs that belong to an e-invoice and keeps their visibility in step with the
 * document. The builder methods create the widgets from the document's current values and leave
 * pointers behind in two places owned by the caller: text fields in `m_fields`, and widgets to
 * show, hide or reset in `m_shown`. From then on data runs two ways: a user's choice is written to
 * the document and announced with `markEdited`, and `follow` carries the document's state back to
 * the widgets. `follow` works on what the builders have recorded, so a part that was not built
 * before it runs is passed over.
 */
#include "EInvoiceInputs.h"

#include "core/SwissQrFields.h"

#include "FormTextField.h"
#include "core/EInvoiceFields.h"
#include "core/UnicodeText.h"
#include "kit/LiveText.h"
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
// Hands back two things: the new box through the reference and its layout as the result. The
// layout belongs to the box, so callers fill it and return the box alone.
QVBoxLayout *column(QWidget *&box, const QString &name, QWidget *parent)
{
    box = new QWidget(parent);
    box->setObjectName(name);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    return layout;
}

// A text field stored as typed (or in capitals).
FormTextField *textField(Workspace &workspace, const Translator &translator, const char *label, const QString &hint,
                         std::string InvoiceDocument::*member, std::size_t maxLength, bool capitals, QWidget *parent)
{
    // The 1 asks for a single line, so FormTextField makes a line edit that enforces the maximum
    // length itself. The member pointer picks the document's string that the binding reads and
    // writes.
    return new FormTextField(
        translator, label, hint, int(maxLength), 1, FormTextField::Keyboard::text,
        TextBinding::text(workspace, member, capitals ? TextBinding::capitals : TextBinding::asTyped), parent);
}
} // namespace

QWidget *EInvoiceInputs::eInvoiceSwitch(QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(QStringLiteral("eInvoiceSwitch"));
    LiveText::setText(box, m_translator, "E-invoice (Factur-X / ZUGFeRD)");
    LiveText::setAccessibleName(box, m_translator, "E-invoice (Factur-X / ZUGFeRD)");
    box->setChecked(m_workspace.document().eInvoice);
    m_shown.toggle = box;
    // clicked, not toggled: the form sets the box from the document silently.
    QObject::connect(box, &QCheckBox::clicked, box, [workspace = &m_workspace](bool on) {
        // The value goes in before `markEdited`, so whatever reacts to the edit already finds the
        // new state in the document.
        workspace->document().eInvoice = on;
        workspace->markEdited(Workspace::Edit::step); // a step of its own; shows or hides the fields
    });
    return box;
}

QWidget *EInvoiceInputs::businessFields(QWidget *parent)
{
    return partyFields(false, parent);
}

QWidget *EInvoiceInputs::clientFields(QWidget *parent)
{
    return partyFields(true, parent);
}

// One builder serves both parties: `client` picks the document members, the object names and the
// rows at the end. With `client` true, the postcode field is bound to `clientPostcode` and named
// "fieldClientPostcode"; with false, to `businessPostcode` and "fieldBusinessPostcode". A field
// added for one party needs its counterpart here, or a branch of its own like those at the end.
QWidget *EInvoiceInputs::partyFields(bool client, QWidget *parent)
{
    const QString prefix = client ? QStringLiteral("fieldClient") : QStringLiteral("fieldBusiness");
    QWidget *box = nullptr;
    QVBoxLayout *layout =
        column(box, client ? QStringLiteral("eInvoiceClient") : QStringLiteral("eInvoiceBusiness"), parent);
    // Captures by reference, which is sound because it runs only within this call and after
    // `column` has set `box`. Besides making the field it registers it in `m_fields`, so a field
    // made without it would be missing from the list the form works with.
    const auto field = [&](const char *label, const QString &hint, std::string InvoiceDocument::*member,
                           std::size_t maxLength, const QString &name, bool capitals) {
        FormTextField *input = textField(m_workspace, m_translator, label, hint, member, maxLength, capitals, box);
        input->setObjectName(prefix + name);
        m_fields.push_back(input);
        return input;
    };
    // Recording the box is enough for `follow`: hiding it hides the note and the fields inside
    // with it.
    m_shown.boxes.push_back(box);
    // The page prints postcode and town from the fields below: typed into
    // the address too, they would be printed twice.
    auto *streetNote = new QLabel(box);
    streetNote->setObjectName(prefix + QStringLiteral("StreetNote"));
    streetNote->setWordWrap(true);
    streetNote->setProperty("muted", true);
    LiveText::setText(streetNote, m_translator,
                      "The address above then holds the street and number only: postcode, city and country go here.");
    layout->addWidget(streetNote);
    auto *address = new QHBoxLayout;
    address->setSpacing(12);
    // The stretch factors 1, 2 and 1 give the city about half of the row and the postcode and
    // country a quarter each.
    address->addWidget(field("Postcode", QString(),
                             client ? &InvoiceDocument::clientPostcode : &InvoiceDocument::businessPostcode,
                             maxPostcodeLength, QStringLiteral("Postcode"), false),
                       1);
    address->addWidget(field("City", QString(), client ? &InvoiceDocument::clientCity : &InvoiceDocument::businessCity,
                             maxCityLength, QStringLiteral("City"), false),
                       2);
    address->addWidget(field("Country", QStringLiteral("DE"),
                             client ? &InvoiceDocument::clientCountry : &InvoiceDocument::businessCountry,
                             maxCountryLength, QStringLiteral("Country"), true),
                       1);
    layout->addLayout(address);
    layout->addWidget(field(client ? "Client VAT ID" : "VAT ID", QStringLiteral("DE123456789"),
                            client ? &InvoiceDocument::clientVatId : &InvoiceDocument::businessVatId, maxVatIdLength,
                            QStringLiteral("VatId"), false));
    // Where Peppol delivers: an identifier under its EAS scheme.
    auto *endpoint = new QHBoxLayout;
    endpoint->setSpacing(12);
    endpoint->addWidget(
        field("Address scheme (EAS)", QStringLiteral("0208"),
              client ? &InvoiceDocument::clientEndpointScheme : &InvoiceDocument::businessEndpointScheme,
              maxEndpointSchemeLength, QStringLiteral("EndpointScheme"), true),
        1);
    endpoint->addWidget(field("Electronic address (optional)", QStringLiteral("0417865904"),
                              client ? &InvoiceDocument::clientEndpointId : &InvoiceDocument::businessEndpointId,
                              maxEndpointIdLength, QStringLiteral("EndpointId"), false),
                        3);
    layout->addLayout(endpoint);
    if (!client)
        layout->addWidget(field("Company registration no. (without a VAT ID)", QStringLiteral("HRB 12345 B"),
                                &InvoiceDocument::businessRegistrationId, maxRegistrationIdLength,
                                QStringLiteral("RegistrationId"), false));
    if (client) {
        layout->addWidget(field("Buyer reference (optional)", QString(), &InvoiceDocument::buyerReference,
                                maxBuyerReferenceLength, QStringLiteral("BuyerReference"), false));
        // Sits inside the client's box and so disappears with it; that is why `profileFields` adds
        // nothing to `m_shown.boxes`.
        layout->addWidget(profileFields(box));
    }
    return box;
}

// Which e-invoice: the hybrid PDF, or the XRechnung XML German public
// buyers (those who give a Leitweg-ID) ask for.
QWidget *EInvoiceInputs::profileFields(QWidget *parent)
{
    QWidget *box = nullptr;
    QVBoxLayout *layout = column(box, QStringLiteral("eInvoiceProfile"), parent);
    layout->setSpacing(4);
    auto *label = new QLabel(box);
    LiveText::setText(label, m_translator, "E-invoice format");
    label->setProperty("muted", true);
    layout->addWidget(label);
    auto *profile = new QComboBox(box);
    profile->setObjectName(QStringLiteral("eInvoiceProfileList"));
    // LiveText: the entries follow a change of language like every label.
    LiveText::setItems(profile, m_translator,
                       {QStringLiteral("Factur-X / ZUGFeRD (PDF)"), QStringLiteral("XRechnung (XML)")});
    // The enum's value doubles as the list index, so the entries above must stay in the order of
    // EInvoiceProfile.
    profile->setCurrentIndex(int(m_workspace.document().eInvoiceProfile));
    LiveText::setAccessibleName(profile, m_translator, "E-invoice format");
    label->setBuddy(profile);
    QObject::connect(profile, &QComboBox::activated, profile, [workspace = &m_workspace](int index) {
        // The clamp keeps the cast within the two entries: an index of -1 becomes 0 and one of 2
        // becomes 1. A further format needs a new entry in the list and a higher upper bound here.
        workspace->document().eInvoiceProfile = EInvoiceProfile(std::clamp(index, 0, 1));
        workspace->markEdited(Workspace::Edit::step);
    });
    layout->addWidget(profile);
    auto *hint = new QLabel(box);
    hint->setObjectName(QStringLiteral("xrechnungHint"));
    hint->setWordWrap(true);
    hint->setProperty("muted", true);
    LiveText::setText(hint, m_translator,
                      "A buyer reference is what German public buyers give: they usually ask for XRechnung.");
    layout->addWidget(hint);
    // The list and the hint are recorded apart because `follow` treats them differently: the list
    // is set to the document's value, the hint is shown or hidden.
    m_shown.profile = profile;
    m_shown.xrechnungHint = hint;
    return box;
}

QWidget *EInvoiceInputs::taxCategoryFields(QWidget *parent)
{
    const InvoiceDocument &doc = m_workspace.document();
    QWidget *box = nullptr;
    QVBoxLayout *layout = column(box, QStringLiteral("eInvoiceTax"), parent);
    m_shown.boxes.push_back(box);
    auto *label = new QLabel(box);
    LiveText::setText(label, m_translator, "Rows at 0 % tax are");
    label->setProperty("muted", true);
    layout->addWidget(label);
    auto *category = new QComboBox(box);
    category->setObjectName(QStringLiteral("zeroRateCategory"));
    // The order of these entries is the order of ZeroRateCategory, since the index is cast to the
    // enum and back. Inserting one in the middle would shift the meaning of those after it.
    LiveText::setItems(category, m_translator,
                       {QStringLiteral("Zero-rated"), QStringLiteral("Exempt"), QStringLiteral("Reverse charge"),
                        QStringLiteral("Intra-community supply")});
    category->setCurrentIndex(int(doc.zeroRateCategory));
    LiveText::setAccessibleName(category, m_translator, "Rows at 0 % tax are");
    label->setBuddy(category);
    m_shown.category = category;
    QObject::connect(category, &QComboBox::activated, category, [workspace = &m_workspace](int index) {
        // Four entries, so the index is held to 0 to 3 before the cast.
        workspace->document().zeroRateCategory = ZeroRateCategory(std::clamp(index, 0, 3));
        workspace->markEdited(Workspace::Edit::step); // the reason is asked for only when exempt
    });
    layout->addWidget(category);
    FormTextField *reason = textField(m_workspace, m_translator, "Reason for the exemption", QString(),
                                      &InvoiceDocument::exemptionReason, maxExemptionReasonLength, false, box);
    reason->setObjectName(QStringLiteral("fieldExemptionReason"));
    m_fields.push_back(reason);
    // Recorded on its own as well as through its box: within a visible box the reason still comes
    // and goes with the category.
    m_shown.reason = reason;
    layout->addWidget(reason);
    return box;
}

// Changes a widget only where it differs from the document, so calling it again with nothing new
// has no effect. It writes nothing to the document: `setChecked` does not emit `clicked` and
// `setCurrentIndex` does not emit `activated`, the signals the builders listen to.
void EInvoiceInputs::follow(const Shown &shown, const Workspace &workspace)
{
    const InvoiceDocument &doc = workspace.document();
    const bool eInvoice = isEInvoice(doc);
    if (shown.toggle) {
        // `isHidden` gives the widget's own state, where `isVisible` would also be false because a
        // parent is hidden. An estimate has no switch: hidden must equal `isEstimate`, and a
        // difference is what calls for a change.
        if (shown.toggle->isHidden() != isEstimate(doc))
            shown.toggle->setVisible(!isEstimate(doc));
        if (shown.toggle->isChecked() != doc.eInvoice)
            shown.toggle->setChecked(doc.eInvoice);
    }
    // The QR-bill prints both parties' postcode, town and country too.
    const bool addresses = eInvoice || isSwissQrBill(doc);
    // Here equality means a mismatch: a box that is hidden (true) while `addresses` is true has to
    // be shown, and one that is showing (false) while `addresses` is false has to be hidden.
    for (QWidget *box : shown.boxes) {
        if (box->isHidden() == addresses)
            box->setVisible(addresses);
    }
    if (shown.category && shown.category->currentIndex() != int(doc.zeroRateCategory))
        shown.category->setCurrentIndex(int(doc.zeroRateCategory));
    if (shown.profile && shown.profile->currentIndex() != int(doc.eInvoiceProfile))
        shown.profile->setCurrentIndex(int(doc.eInvoiceProfile));
    // The hint suggests a change of format, so it goes once XRechnung is chosen, and a reference
    // that `isBlank` accepts as blank does not bring it up.
    const bool offer = !isBlank(doc.buyerReference) && doc.eInvoiceProfile == EInvoiceProfile::facturX;
    if (shown.xrechnungHint && shown.xrechnungHint->isHidden() == offer)
        shown.xrechnungHint->setVisible(offer);
    // Only the visibility follows the category; a reason already typed stays in the document when
    // another category is chosen.
    const bool exempt = doc.zeroRateCategory == ZeroRateCategory::exempt;
    if (shown.reason && shown.reason->isHidden() == exempt)
        shown.reason->setVisible(exempt);
}

} // namespace fennick
