/*
 * Turns one invoice into a UBL XML string in a single forward pass. The constructor settles the
 * document kind, profile, rounding digits and tax breakdown first, and write() then emits the root
 * and its sections through one streaming writer that the section methods share. Because output is
 * streamed, the order of calls is the order of elements, which the UBL schema fixes, and a group
 * opened by a method has to be closed again by end(). Totals and tax figures are read from the
 * shared breakdown, while row amounts are rounded to the same digits.
 */
#include "UblWriter.h"

#include "EInvoiceParts.h"
#include "XmlText.h"
#include "XmlTextWriter.h"
#include "core/EInvoiceFields.h"
#include "core/ElectronicAddress.h"
#include "core/IsoDate.h"
#include "core/Money.h"
#include "core/PaymentDetails.h"
#include "core/TaxBreakdown.h"
#include "core/UnicodeText.h"
#include "core/UnitCode.h"

namespace fennick {

namespace {
constexpr const char *invoiceNs = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr const char *creditNoteNs = "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
constexpr const char *cac = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
constexpr const char *cbc = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";

// A stored date as UBL writes it (YYYY-MM-DD); a day past the month's end
// becomes the date it stands for, as on the page.
std::string dateText(const std::string &stored)
{
    // Text that does not parse as a date is passed on unchanged, so this step neither fails nor
    // drops it.
    const auto date = parseIsoDate(stored);
    return date ? formatIsoDate(*date) : stored;
}

// The UBL document: cbc: texts and cac: groups by prefix, indented by two.
class Writer : public XmlTextWriter
{
public:
    Writer() : XmlTextWriter("the e-invoice XML")
    {
        // Indentation is set before the declaration goes out, so it covers the whole stream.
        indentWith("  ");
        startDocument();
    }

    // Leaves the element open: whatever is written next lands inside it until the matching end().
    // A missing end() would nest the following sections in this one.
    void group(const char *name) { start("cac", name); }
    void element(const char *name, const std::string &value)
    {
        start("cbc", name);
        writeString(value);
        end();
    }
    void element(const char *name, const std::string &value, const char *attributeName, const std::string &attr)
    {
        // The attribute belongs to the start tag, so it has to be written after start() and before
        // the text.
        start("cbc", name);
        attribute(attributeName, attr);
        writeString(value);
        end();
    }
};

// Holds the state for one document. The writer is filled as the methods run, so an instance serves
// a single call of write().
class UblDocument
{
public:
    explicit UblDocument(const InvoiceDocument &doc)
        : m_doc(doc), m_credit(doc.documentType == DocumentKind::creditNote), m_xrechnung(isXRechnung(doc)),
          m_digits(amountDigits(doc)), m_breakdown(taxBreakdown(doc))
    {}

    std::string write()
    {
        w.start(m_credit ? "CreditNote" : "Invoice");
        // The root name carries no prefix, so the default namespace has to be the one of the
        // chosen document type. The cac and cbc declarations sit on the root too, which lets the
        // nested elements use the prefixes without repeating them.
        w.attribute("xmlns", m_credit ? creditNoteNs : invoiceNs);
        w.namespaceDeclaration("cac", cac);
        w.namespaceDeclaration("cbc", cbc);

        w.element("CustomizationID",
                  m_xrechnung ? "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0"
                              : "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0");
        w.element("ProfileID", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
        w.element("ID", text(m_doc.invoiceNumber));
        w.element("IssueDate", dateText(m_doc.issueDate));
        if (!m_credit)
            w.element("DueDate", dateText(m_doc.dueDate));
        w.element(m_credit ? "CreditNoteTypeCode" : "InvoiceTypeCode", typeCodeOf(m_doc));
        if (!isBlank(m_doc.notes))
            w.element("Note", text(m_doc.notes));
        // The same string becomes the currencyID of the amounts and of the row prices, so the two
        // cannot differ.
        w.element("DocumentCurrencyCode", m_doc.currency);
        // Peppol wants a buyer reference or an order reference; the document
        // number stands in when neither is given.
        if (!isBlank(m_doc.buyerReference))
            w.element("BuyerReference", text(m_doc.buyerReference));
        else if (isBlank(m_doc.reference))
            w.element("BuyerReference", text(m_doc.invoiceNumber));
        // The period, the order reference and the billing reference stand in schema order, ahead
        // of the parties.
        invoicePeriod();
        // This is the test the buyer reference fallback above uses, so a document carries a buyer
        // reference, an order reference or both.
        if (!isBlank(m_doc.reference)) {
            w.group("OrderReference");
            w.element("ID", text(m_doc.reference));
            w.end();
        }
        if (!isBlank(m_doc.precedingInvoiceNumber)) {
            w.group("BillingReference");
            w.group("InvoiceDocumentReference");
            w.element("ID", text(m_doc.precedingInvoiceNumber));
            if (!m_doc.precedingInvoiceDate.empty())
                w.element("IssueDate", dateText(m_doc.precedingInvoiceDate));
            w.end();
            w.end();
        }
        seller();
        buyer();
        payeeAndPayment();
        allowances();
        taxTotal();
        monetaryTotal();
        for (std::size_t i = 0; i < m_doc.items.size(); ++i)
            line(i + 1, m_doc.items[i]);
        w.end();
        return w.finish();
    }

private:
    // Trimming runs on the result of xmlSafe, so blanks at the edges of the cleaned text go as
    // well.
    static std::string text(std::string_view value) { return trimmed(xmlSafe(value)); }
    std::string amount(double value) const { return amountText(value, m_digits); }
    void money(const char *name, double value) { w.element(name, amount(value), "currencyID", m_doc.currency); }

    void invoicePeriod()
    {
        // One end is enough for an open period; with neither, the group is left out rather than
        // written empty.
        if (m_doc.servicePeriodStart.empty() && m_doc.servicePeriodEnd.empty())
            return;
        w.group("InvoicePeriod");
        if (!m_doc.servicePeriodStart.empty())
            w.element("StartDate", dateText(m_doc.servicePeriodStart));
        if (!m_doc.servicePeriodEnd.empty())
            w.element("EndDate", dateText(m_doc.servicePeriodEnd));
        w.end();
    }

    // The flag picks the party: false for the seller, true for the buyer. When no electronic
    // address is found, the element is omitted.
    void endpoint(bool client)
    {
        if (const auto address = electronicAddressOf(m_doc, client, !m_xrechnung))
            w.element("EndpointID", text(address->id), "schemeID", text(address->scheme));
    }

    // The first three address lines go to three different elements: "Mill House", "12 Mill Lane",
    // "Unit 4" become StreetName, AdditionalStreetName and the Line of an AddressLine. City and
    // postcode come between the second and the third because the schema puts AddressLine after
    // them. The country group is written in every case.
    void postalAddress(const std::string &address, const std::string &postcode, const std::string &city,
                       const std::string &country)
    {
        w.group("PostalAddress");
        const std::vector<std::string> lines = addressLines(address);
        if (!lines.empty())
            w.element("StreetName", xmlSafe(lines[0]));
        if (lines.size() > 1)
            w.element("AdditionalStreetName", xmlSafe(lines[1]));
        if (!isBlank(city))
            w.element("CityName", text(city));
        if (!isBlank(postcode))
            w.element("PostalZone", text(postcode));
        if (lines.size() > 2) {
            w.group("AddressLine");
            w.element("Line", xmlSafe(lines[2]));
            w.end();
        }
        w.group("Country");
        w.element("IdentificationCode", text(country));
        w.end();
        w.end();
    }

    // The scheme tells readers which kind of registration the number is: "VAT" for a VAT ID, "TAX"
    // for the seller's other tax number.
    void taxScheme(const std::string &companyId, const char *scheme)
    {
        w.group("PartyTaxScheme");
        w.element("CompanyID", text(companyId));
        w.group("TaxScheme");
        w.element("ID", scheme);
        w.end();
        w.end();
    }

    void seller()
    {
        w.group("AccountingSupplierParty");
        w.group("Party");
        endpoint(false);
        postalAddress(m_doc.businessAddress, m_doc.businessPostcode, m_doc.businessCity, m_doc.businessCountry);
        if (!isBlank(m_doc.businessVatId))
            taxScheme(m_doc.businessVatId, "VAT");
        // A tax number is a registration of another scheme than VAT (BT-32).
        if (!isBlank(m_doc.businessTaxId) && isBlank(m_doc.businessVatId))
            taxScheme(m_doc.businessTaxId, "TAX");
        w.group("PartyLegalEntity");
        w.element("RegistrationName", text(m_doc.businessName));
        if (!isBlank(m_doc.businessRegistrationId))
            w.element("CompanyID", text(m_doc.businessRegistrationId));
        w.end();
        // XRechnung gets the contact group in every case; for the other profile a phone number or
        // an email has to be there.
        if (m_xrechnung || !isBlank(m_doc.businessPhone) || !isBlank(m_doc.businessEmail)) {
            // Who answers questions about the invoice: the business itself.
            w.group("Contact");
            w.element("Name", text(m_doc.businessName));
            if (!isBlank(m_doc.businessPhone))
                w.element("Telephone", text(m_doc.businessPhone));
            if (!isBlank(m_doc.businessEmail))
                w.element("ElectronicMail", text(m_doc.businessEmail));
            w.end();
        }
        w.end();
        w.end();
    }

    void buyer()
    {
        w.group("AccountingCustomerParty");
        w.group("Party");
        endpoint(true);
        postalAddress(m_doc.clientAddress, m_doc.clientPostcode, m_doc.clientCity, m_doc.clientCountry);
        if (!isBlank(m_doc.clientVatId))
            taxScheme(m_doc.clientVatId, "VAT");
        w.group("PartyLegalEntity");
        w.element("RegistrationName", text(m_doc.clientName));
        w.end();
        w.end();
        w.end();
    }

    // Writes the payee, the delivery, the payment means and the terms. Delivery is called from the
    // middle because the schema places it between PayeeParty and PaymentMeans, and moving the call
    // out would break that sequence.
    void payeeAndPayment()
    {
        const std::optional<PaymentDetails> payment = paymentDetailsOf(m_doc);
        // A separate payee is stated only when it differs from the seller. The account holder's
        // name below is written even when they match.
        if (payment && !payment->payee.empty() && payment->payee != trimmed(m_doc.businessName)) {
            w.group("PayeeParty");
            w.group("PartyName");
            w.element("Name", text(payment->payee));
            w.end();
            w.end();
        }
        delivery();
        if (payment) {
            w.group("PaymentMeans");
            w.element("PaymentMeansCode", "58");
            // A credit note has no due date of its own; its payment means
            // carries it.
            if (m_credit)
                w.element("PaymentDueDate", dateText(m_doc.dueDate));
            if (!payment->reference.empty())
                w.element("PaymentID", text(payment->reference));
            w.group("PayeeFinancialAccount");
            w.element("ID", text(payment->iban));
            if (!payment->payee.empty())
                w.element("Name", text(payment->payee));
            if (!payment->bic.empty()) {
                w.group("FinancialInstitutionBranch");
                w.element("ID", text(payment->bic));
                w.end();
            }
            w.end();
            w.end();
        }
        // Stands outside the payment block, so free-text instructions are written even when no
        // bank details were found.
        if (!isBlank(m_doc.paymentInstructions)) {
            w.group("PaymentTerms");
            w.element("Note", text(m_doc.paymentInstructions));
            w.end();
        }
    }

    // The category is worked out per tax rate, so the test goes through the rates the breakdown
    // holds.
    bool usesCategory(std::string_view code) const
    {
        for (const TaxGroup &group : m_breakdown.groups) {
            if (categoryOf(m_doc, group.rate).code == code)
                return true;
        }
        return false;
    }

    // Where and when: the client's place, and the date of supply when one is
    // given (an intra-community supply without one states the issue date).
    void delivery()
    {
        w.group("Delivery");
        // A period with only one end counts too. With category K, no delivery date and no period,
        // an issue date of 2025-03-10 becomes the delivery date; with a period, the date is left
        // out.
        const bool period = !m_doc.servicePeriodStart.empty() || !m_doc.servicePeriodEnd.empty();
        if (!m_doc.deliveryDate.empty() || (usesCategory("K") && !period))
            w.element("ActualDeliveryDate",
                      dateText(m_doc.deliveryDate.empty() ? m_doc.issueDate : m_doc.deliveryDate));
        w.group("DeliveryLocation");
        w.group("Address");
        if (!isBlank(m_doc.clientCity))
            w.element("CityName", text(m_doc.clientCity));
        if (!isBlank(m_doc.clientPostcode))
            w.element("PostalZone", text(m_doc.clientPostcode));
        w.group("Country");
        w.element("IdentificationCode", text(m_doc.clientCountry));
        w.end();
        w.end();
        w.end();
        w.group("DeliveryParty");
        w.group("PartyName");
        w.element("Name", text(m_doc.clientName));
        w.end();
        w.end();
        w.end();
    }

    // The category is looked up from the rate, and withReason serves only to add the exemption
    // texts. Tax subtotals pass it; allowances and rows pass null and state just the code and the
    // rate. The reason has to come between Percent and TaxScheme.
    void taxCategory(const char *group, double rate, const TaxCategory *withReason)
    {
        const TaxCategory category = categoryOf(m_doc, rate);
        w.group(group);
        w.element("ID", category.code);
        w.element("Percent", decimalText(rate));
        if (withReason) {
            if (withReason->reasonCode)
                w.element("TaxExemptionReasonCode", withReason->reasonCode);
            if (!withReason->reason.empty())
                w.element("TaxExemptionReason", xmlSafe(withReason->reason));
        }
        w.group("TaxScheme");
        w.element("ID", "VAT");
        w.end();
        w.end();
    }

    // Fills a group the caller has opened and will close, so the document discount can append its
    // tax category while a row discount goes without one. "false" marks an allowance rather than a
    // charge.
    void allowance(double percent, double basis, double actual)
    {
        w.element("ChargeIndicator", "false");
        w.element("AllowanceChargeReason", "Discount");
        w.element("MultiplierFactorNumeric", decimalText(percent));
        money("Amount", actual);
        money("BaseAmount", basis);
    }

    // The document discount, one allowance per tax group: each group's share
    // is what its basis was reduced by.
    void allowances()
    {
        // monetaryTotal() tests the same rate, so the allowances and their total appear together
        // or not at all.
        if (m_breakdown.totals.discountRate <= 0)
            return;
        for (const TaxGroup &group : m_breakdown.groups) {
            w.group("AllowanceCharge");
            allowance(m_breakdown.totals.discountRate, group.amount, group.discount);
            taxCategory("TaxCategory", group.rate, nullptr);
            w.end();
        }
    }

    // States the tax of the whole document, then one subtotal per group. Both come from the
    // breakdown and are not added up again here.
    void taxTotal()
    {
        w.group("TaxTotal");
        money("TaxAmount", m_breakdown.totals.tax);
        for (const TaxGroup &group : m_breakdown.groups) {
            const TaxCategory category = categoryOf(m_doc, group.rate);
            w.group("TaxSubtotal");
            money("TaxableAmount", group.base);
            money("TaxAmount", group.tax);
            taxCategory("TaxCategory", group.rate, &category);
            w.end();
        }
        w.end();
    }

    void monetaryTotal()
    {
        const Totals &totals = m_breakdown.totals;
        // The amount before tax is the sum of the group bases, so it agrees with the subtotals:
        // bases of 100.00 and 50.00 give 150.00.
        double basis = 0;
        for (const TaxGroup &group : m_breakdown.groups)
            basis += group.base;
        w.group("LegalMonetaryTotal");
        money("LineExtensionAmount", totals.subtotal);
        money("TaxExclusiveAmount", basis);
        money("TaxInclusiveAmount", totals.total);
        if (totals.discountRate > 0)
            money("AllowanceTotalAmount", totals.discount);
        // Nothing is deducted as prepaid, so the amount due equals the total with tax.
        money("PayableAmount", totals.total);
        w.end();
    }

    void line(std::size_t number, const LineItem &item)
    {
        const double rate = rowTaxRate(item, m_doc.taxRate);
        // Rounded once and then used for both the row amount and its discount.
        const double net = roundMinorUnits(rowAmount(item, m_digits), m_digits);
        w.group(m_credit ? "CreditNoteLine" : "InvoiceLine");
        w.element("ID", std::to_string(number));
        w.element(m_credit ? "CreditedQuantity" : "InvoicedQuantity", decimalText(item.qty), "unitCode",
                  unitCode(item.unit).value_or("C62"));
        money("LineExtensionAmount", net);
        if (item.discountRate > 0) {
            // The row's own discount: what it takes off the row before tax.
            const double gross = roundMinorUnits(item.qty * item.rate, m_digits);
            w.group("AllowanceCharge");
            // The discount is the difference of two rounded amounts, not a percentage worked out
            // anew, so gross less discount gives the stated net: 30.00 gross and 27.00 net give
            // 3.00. Rounding again removes the floating-point residue of the subtraction.
            allowance(item.discountRate, gross, roundMinorUnits(gross - net, m_digits));
            w.end();
        }
        w.group("Item");
        w.element("Name", item.description.empty() ? std::string("Item") : text(item.description));
        taxCategory("ClassifiedTaxCategory", rate, nullptr);
        w.end();
        w.group("Price");
        // The unit price goes through decimalText instead of amount(), so the digits used for
        // amounts do not govern it.
        w.element("PriceAmount", decimalText(item.rate), "currencyID", m_doc.currency);
        w.end();
        w.end();
    }

    // A reference, not a copy: the document has to outlive this object.
    const InvoiceDocument &m_doc;
    const bool m_credit;
    const bool m_xrechnung;
    const int m_digits;
    const TaxBreakdown m_breakdown;
    Writer w;
};
} // namespace

std::string writeUbl(const InvoiceDocument &document)
{
    if (isEInvoice(document))
        return UblDocument(document).write();
    // The converted document is a temporary that lives until the end of this full expression, so
    // the reference held by UblDocument stays valid throughout write(). Splitting the statement
    // would leave it dangling.
    return UblDocument(asEInvoice(document)).write();
}

} // namespace fennick
