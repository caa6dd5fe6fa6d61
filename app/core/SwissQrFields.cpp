/*
 * Copies the QR-bill's fields between an invoice document and its stored JSON. The two functions
 * mirror each other: a key added or renamed in one must change in the other, or the value is lost
 * on the next load.
 */
#include "SwissQrFields.h"

#include "TaxFieldsJson.h"

namespace fennick {

void writeSwissQrFields(Json &document, const InvoiceDocument &doc)
{
    // A transfer leaves no key behind, because the reader takes anything but "swissQr" as a
    // transfer.
    if (doc.paymentKind == PaymentKind::swissQr)
        document["paymentKind"] = "swissQr";
    writeUnlessEmpty(document, "qrReference", doc.qrReference);
    writeUnlessEmpty(document, "qrMessage", doc.qrMessage);
    writeUnlessEmpty(document, "qrBillingInformation", doc.qrBillingInformation);
    writeUnlessEmpty(document, "businessStreet", doc.businessStreet);
    writeUnlessEmpty(document, "businessBuildingNumber", doc.businessBuildingNumber);
    writeUnlessEmpty(document, "clientStreet", doc.clientStreet);
    writeUnlessEmpty(document, "clientBuildingNumber", doc.clientBuildingNumber);
}

void readSwissQrFields(const Json &document, InvoiceDocument &doc)
{
    doc.paymentKind =
        storedText(document, "paymentKind", 20) == "swissQr" ? PaymentKind::swissQr : PaymentKind::transfer;
    // Each field is assigned whatever doc held before, and the length limits apply here on
    // reading, not on writing.
    doc.qrReference = storedText(document, "qrReference", maxQrReferenceLength);
    doc.qrMessage = storedText(document, "qrMessage", maxQrMessageLength);
    doc.qrBillingInformation = storedText(document, "qrBillingInformation", maxQrBillingInformationLength);
    doc.businessStreet = storedText(document, "businessStreet", maxStreetLength);
    doc.businessBuildingNumber = storedText(document, "businessBuildingNumber", maxBuildingNumberLength);
    doc.clientStreet = storedText(document, "clientStreet", maxStreetLength);
    doc.clientBuildingNumber = storedText(document, "clientBuildingNumber", maxBuildingNumberLength);
}

} // namespace fennick
