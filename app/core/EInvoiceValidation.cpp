/*
 * Looks for what keeps a document from going out as an e-invoice and returns the first problem as
 * the key of a field and a message for the user, or nothing. validatePeppol runs validateEInvoice
 * first, and that one ends with validateXRechnung when the profile asks for it, so each layer can
 * count on the checks before it having passed. The order of the checks decides which message the
 * user sees first. The document is only read, and whether its e-invoice switch is on is not looked
 * at here.
 */
#include "EInvoiceValidation.h"

#include "CountryCodes.h"
#include "ElectronicAddress.h"
#include "TaxBreakdown.h"
#include "UnicodeText.h"
#include "UnitCode.h"

#include <algorithm>

namespace fennick {

// Only the first two characters count, after outer blanks are dropped; the rest of the identifier
// is not examined. EL needs its own test because the ISO code of Greece is GR. An empty identifier
// gives an empty prefix, not an exception.
bool hasVatIdPrefix(std::string_view vatId)
{
    const std::string_view prefix = trimmedView(vatId).substr(0, 2);
    return prefix == "EL" || isCountryCode(prefix);
}

// False for a document without rows.
bool hasZeroRatedRows(const InvoiceDocument &doc)
{
    return std::any_of(doc.items.begin(), doc.items.end(),
                       [&](const LineItem &item) { return rowTaxRate(item, doc.taxRate) == 0; });
}

std::optional<ValidationIssue> validateEInvoice(const InvoiceDocument &doc)
{
    const bool zeroRows = hasZeroRatedRows(doc);
    // The zeroRows test also covers an empty list, for which all_of alone would be true. With rows
    // at 0 % and 19 % under the exempt category, zeroRows is true but onlyExempt is false, so the
    // seller's VAT identifier stays mandatory.
    const bool onlyExempt = zeroRows && doc.zeroRateCategory == ZeroRateCategory::exempt &&
                            std::all_of(doc.items.begin(), doc.items.end(),
                                        [&](const LineItem &item) { return rowTaxRate(item, doc.taxRate) == 0; });
    // The category is one setting for the whole document and matters only while some row is at 0
    // %: reverse charge chosen on an invoice taxed at 19 % throughout asks for nothing more.
    const bool needsBuyerVatId = zeroRows && (doc.zeroRateCategory == ZeroRateCategory::reverseCharge ||
                                              doc.zeroRateCategory == ZeroRateCategory::intraCommunity);

    if (!isCountryCode(doc.businessCountry))
        return ValidationIssue{"businessCountry", "Add your country as a two-letter code, such as DE."};
    // A seller whose every row is exempt (a small business) may have no VAT
    // identifier: the e-invoice then carries the tax number (BR-E-02), and
    // names the seller by the trade register entry (BR-CO-26).
    if (isBlank(doc.businessVatId)) {
        // A single taxed row is enough to make the VAT identifier mandatory.
        if (!onlyExempt)
            return ValidationIssue{"businessVatId", "Add your VAT identifier for the e-invoice."};
        // An exempt seller without a VAT identifier needs both the tax number and the registration
        // entry; neither replaces the other.
        if (isBlank(doc.businessTaxId))
            return ValidationIssue{"businessTaxId",
                                   "Add your tax number (or your VAT identifier): an e-invoice without tax must "
                                   "still say who pays the seller's taxes."};
        if (isBlank(doc.businessRegistrationId))
            return ValidationIssue{"businessRegistrationId",
                                   "Add your VAT identifier or your company registration number (such as "
                                   "HRB 12345, Amtsgericht Berlin): an e-invoice needs one of them to name you, "
                                   "a tax number is not enough."};
    }
    // A blank identifier gets this far only for the exempt seller above, so it must not be refused
    // for its missing prefix.
    if (!isBlank(doc.businessVatId) && !hasVatIdPrefix(doc.businessVatId))
        return ValidationIssue{"businessVatId",
                               "Check the VAT identifier: it starts with a country code, such as DE123456789."};
    if (!isCountryCode(doc.clientCountry))
        return ValidationIssue{"clientCountry", "Add the client's country as a two-letter code, such as FR."};
    if (needsBuyerVatId && isBlank(doc.clientVatId))
        return ValidationIssue{"clientVatId",
                               "Add the client's VAT identifier: reverse charge and intra-community supplies need it."};
    // An identifier that is given has its prefix checked under every tax category, even where
    // leaving it out would be accepted.
    if (!isBlank(doc.clientVatId) && !hasVatIdPrefix(doc.clientVatId))
        return ValidationIssue{"clientVatId",
                               "Check the VAT identifier: it starts with a country code, such as DE123456789."};
    if (zeroRows && doc.zeroRateCategory == ZeroRateCategory::exempt && isBlank(doc.exemptionReason))
        return ValidationIssue{"exemptionReason", "Add the reason why the rows at 0 % are exempt from tax."};
    // The seller's address comes first, then the client's. Scheme and identifier belong together:
    // both blank is accepted, since electronicAddressOf can then derive an address, but one
    // without the other is reported on the field that is empty.
    for (const bool client : {false, true}) {
        const std::string &id = client ? doc.clientEndpointId : doc.businessEndpointId;
        const std::string &scheme = client ? doc.clientEndpointScheme : doc.businessEndpointScheme;
        if (isBlank(id) && isBlank(scheme))
            continue;
        const char *whose = client ? "the client's" : "your";
        if (isBlank(scheme))
            return ValidationIssue{client ? "clientEndpointScheme" : "businessEndpointScheme",
                                   std::string("Add the scheme of ") + whose +
                                       " electronic address, such as 0208 (Belgian enterprise number)."};
        if (isBlank(id))
            return ValidationIssue{client ? "clientEndpointId" : "businessEndpointId",
                                   std::string("Add ") + whose + " electronic address, or leave its scheme empty."};
        // The scheme is trimmed here because electronicAddressProblem trims only the identifier; a
        // scheme typed with a blank after it would otherwise match no code.
        if (const std::string problem = electronicAddressProblem(trimmedView(scheme), id); !problem.empty())
            return ValidationIssue{client ? "clientEndpointId" : "businessEndpointId",
                                   std::string("Check ") + whose + " electronic address: " + problem + "."};
    }
    // The issue names the list as a whole, not the row whose unit has no code.
    for (const LineItem &item : doc.items) {
        if (!unitCode(item.unit))
            return ValidationIssue{"items", "Use units an e-invoice knows (h, day, pcs) or a UN/ECE code such as KGM."};
    }
    // Comes last, so the fields only XRechnung needs are asked for once the common checks pass.
    if (doc.eInvoiceProfile == EInvoiceProfile::xrechnung)
        return validateXRechnung(doc);
    return std::nullopt;
}

std::optional<ValidationIssue> validatePeppol(const InvoiceDocument &doc)
{
    // For the xrechnung profile this has already run validateXRechnung too.
    if (const auto issue = validateEInvoice(doc))
        return issue;
    // An XRechnung carries e-mail addresses, so neither the rule on corrective invoices nor the
    // demand for a Peppol address below applies to it.
    if (doc.eInvoiceProfile == EInvoiceProfile::xrechnung)
        return std::nullopt;
    // Peppol takes a corrective invoice (384) only between two German
    // parties (by their addresses' countries).
    const auto german = [](const std::string &country) {
        // Compared without regard to case or outer blanks, so " de " counts as German.
        const std::string code = trimmed(country);
        return code.size() == 2 && (code[0] == 'D' || code[0] == 'd') && (code[1] == 'E' || code[1] == 'e');
    };
    // One party outside Germany is enough to refuse: DE to DE passes, DE to FR does not.
    if (isCorrectiveInvoice(doc) && !(german(doc.businessCountry) && german(doc.clientCountry)))
        return ValidationIssue{"documentType",
                               "Peppol takes corrective invoices only between German businesses: credit the invoice "
                               "with a credit note and issue a new one instead."};
    // Peppol delivers to electronic addresses, and takes no e-mail ones.
    for (const bool client : {false, true}) {
        // With the last argument true the fallback is the VAT identifier, not the e-mail, so EM
        // can come only from a typed scheme. A party with no typed address but the identifier
        // DE123456789 passes under 9930.
        const auto address = electronicAddressOf(doc, client, true);
        if (!address || address->scheme == "EM")
            return ValidationIssue{client ? "clientEndpointId" : "businessEndpointId",
                                   client ? "Add the client's electronic address (Peppol ID), such as 0208 and a "
                                            "Belgian enterprise number: Peppol delivers to it, not to an e-mail."
                                          : "Add your electronic address (Peppol ID), such as 0208 and your Belgian "
                                            "enterprise number: Peppol delivers to it, not to an e-mail."};
    }
    return std::nullopt;
}

// Asks only that the fields are filled in, except for the phone number, which needs at least three
// digits: "n/a" is refused, "+49 30 1234" has eight and passes. The form of the e-mails and the
// IBAN is not checked here.
std::optional<ValidationIssue> validateXRechnung(const InvoiceDocument &doc)
{
    // In the order the form shows them.
    if (isBlank(doc.businessPhone) || std::count_if(doc.businessPhone.begin(), doc.businessPhone.end(),
                                                    [](char c) { return c >= '0' && c <= '9'; }) < 3)
        return ValidationIssue{"businessPhone",
                               "Add your phone number: an XRechnung names you as the contact, with phone and e-mail."};
    if (isBlank(doc.businessEmail))
        return ValidationIssue{
            "businessEmail", "Add your e-mail address: an XRechnung names you as the contact, with phone and e-mail."};
    if (isBlank(doc.businessPostcode))
        return ValidationIssue{"businessPostcode", "Add your postcode: an XRechnung needs it."};
    if (isBlank(doc.businessCity))
        return ValidationIssue{"businessCity", "Add your city: an XRechnung needs it."};
    // Required even when the client has a typed electronic address.
    if (isBlank(doc.clientEmail))
        return ValidationIssue{"clientEmail",
                               "Add the client's e-mail address: an XRechnung needs the buyer's electronic address."};
    if (isBlank(doc.clientPostcode))
        return ValidationIssue{"clientPostcode", "Add the client's postcode: an XRechnung needs it."};
    if (isBlank(doc.clientCity))
        return ValidationIssue{"clientCity", "Add the client's city: an XRechnung needs it."};
    if (isBlank(doc.buyerReference))
        return ValidationIssue{"buyerReference",
                               "Add the buyer reference (the Leitweg-ID the public buyer gave you): an XRechnung "
                               "needs it."};
    if (isBlank(doc.iban))
        return ValidationIssue{"iban",
                               "Add your IBAN: an XRechnung needs the payment instructions (the bank transfer)."};
    return std::nullopt;
}

} // namespace fennick
