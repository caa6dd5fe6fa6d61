/*
 * Copies client details between an invoice document and a client record, in both directions.
 * Reading a document turns its two dates into a number of payment days; filling a document turns
 * those days back into a due date counted from that document's own issue date. The same limit on
 * payment days holds both ways.
 */
#include "ClientRecord.h"

#include "RegisterRecord.h"
#include "core/DocumentLanguage.h"
#include "core/IsoDate.h"

namespace fennick {

namespace {
// Longer than a year is not a payment term but a typo.
constexpr int maxPaymentDays = 366;

std::string trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\n") - first + 1);
}
} // namespace

std::string clientKey(const std::string &name)
{
    // Trimmed before folding, so " Acme " and "acme" give one key.
    return foldedForSearch(trimmed(name));
}

ClientRecord clientRecordOf(const InvoiceDocument &document)
{
    ClientRecord client;
    client.name = trimmed(document.clientName);
    client.email = document.clientEmail;
    client.address = document.clientAddress;
    client.street = document.clientStreet;
    client.buildingNumber = document.clientBuildingNumber;
    client.postcode = document.clientPostcode;
    client.city = document.clientCity;
    client.country = document.clientCountry;
    client.vatId = document.clientVatId;
    client.buyerReference = document.buyerReference;
    client.language = document.documentLanguage;
    client.formatLocale = document.formatLocale;
    client.currency = document.currency;
    const auto issued = parseIsoDate(document.issueDate);
    const auto due = parseIsoDate(document.dueDate);
    if (issued && due) {
        // Issued on the 1st and due on the 31st of one month gives 30. A due date before the issue
        // date, or more than 366 days after it, leaves the payment days unset.
        const auto days = due->toDays() - issued->toDays();
        if (days >= 0 && days <= maxPaymentDays)
            client.paymentDays = int(days);
    }
    return client;
}

void fillClient(InvoiceDocument &document, const ClientRecord &client)
{
    // These fields are overwritten even when the client's are empty, so nothing of a previously
    // filled client stays in the document.
    document.clientName = client.name;
    document.clientEmail = client.email;
    document.clientAddress = client.address;
    document.clientStreet = client.street;
    document.clientBuildingNumber = client.buildingNumber;
    document.clientPostcode = client.postcode;
    document.clientCity = client.city;
    document.clientCountry = client.country;
    document.clientVatId = client.vatId;
    document.buyerReference = client.buyerReference;
    // A document holds English as an empty language, so "en" is turned into that; a code that is
    // no document language changes nothing.
    if (!client.language.empty() && isDocumentLanguage(client.language))
        document.documentLanguage = client.language == "en" ? std::string() : client.language;
    if (!client.formatLocale.empty())
        document.formatLocale = client.formatLocale;
    if (isCurrencyCode(client.currency))
        document.currency = client.currency;
    const auto issued = parseIsoDate(document.issueDate);
    // The range is checked again because a record may come from elsewhere than clientRecordOf.
    // Without a readable issue date the due date stays as it was.
    if (client.paymentDays && *client.paymentDays >= 0 && *client.paymentDays <= maxPaymentDays && issued)
        document.dueDate = formatIsoDate(issued->normalised().plusDays(*client.paymentDays));
}

} // namespace fennick
