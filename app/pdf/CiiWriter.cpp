/*
 * Writes an invoice as CII XML in one pass. The tax breakdown is computed once, then write() emits
 * the context, the document head, the lines, and the agreement, delivery and settlement parts
 * straight into the XML writer. The schema fixes the sequence of elements, so the order of the
 * calls is part of the format. Texts are cleaned and trimmed on the way, and amounts, quantities
 * and dates each pass through one formatter, so that no locale can alter them.
 */
#include "CiiWriter.h"

#include "XmlText.h"
#include "XmlTextWriter.h"
#include "core/EInvoiceFields.h"
#include "core/IsoDate.h"
#include "core/Money.h"
#include "core/PaymentDetails.h"
#include "core/TaxBreakdown.h"
#include "core/UnicodeText.h"
#include "core/UnitCode.h"

#include <charconv>
#include <memory>
#include <vector>

namespace fennick {

namespace {
// Readers match elements by these URNs, not by the prefixes: one changed character and the
// document is no longer CII to them.
constexpr const char *rsm = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr const char *ram = "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100";
constexpr const char *udt = "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100";
constexpr const char *qdt = "urn:un:unece:uncefact:data:standard:QualifiedDataType:100";

// Amounts in cents, with a point whatever the locale.
std::string amountText(double amount)
{
    // Adding 0.0 turns a negative zero into plain zero, which would otherwise print as "-0.00".
    // The buffer has no terminator, so the length comes from result.ptr. 1234.5 gives "1234.50".
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, roundCents(amount) + 0.0, std::chars_format::fixed, 2);
    return std::string(buffer, result.ptr);
}

// Quantities, prices and percentages: the shortest decimal form.
std::string decimalText(double value)
{
    // Without a precision, to_chars writes the fewest digits that read back as the same value:
    // 19.0 gives "19", 0.125 gives "0.125". The fixed format rules out an exponent.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value + 0.0, std::chars_format::fixed);
    return std::string(buffer, result.ptr);
}

// A stored date as CII format 102 (YYYYMMDD); a day past the month's end
// becomes the date it stands for, as on the page.
std::string dateText(const std::string &stored)
{
    // "2024-03-05" gives "20240305" and "2024-02-31" gives "20240302". A text that is no date is
    // passed on with its hyphens removed.
    const auto date = parseIsoDate(stored);
    std::string iso = date ? formatIsoDate(*date) : stored;
    std::string out;
    for (char c : iso) {
        if (c != '-')
            out += c;
    }
    return out;
}

// Splits the address at line breaks, trims each piece and drops blank ones, so the result holds
// between zero and three lines.
std::vector<std::string> addressLines(const std::string &address)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // After a trailing line break start equals the size; substr still allows that and gives an
    // empty piece, which is dropped.
    while (start <= address.size()) {
        const std::size_t end = address.find('\n', start);
        const std::string line = trimmed(address.substr(start, end == std::string::npos ? end : end - start));
        if (!line.empty())
            lines.push_back(line);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    // CII has three address lines; the rest joins the third.
    while (lines.size() > 3) {
        // Five lines A, B, C, D, E end as A, B and "C, D, E", so nothing of the address is lost.
        lines[2] += ", " + lines[3];
        lines.erase(lines.begin() + 3);
    }
    return lines;
}

// The two pointers refer to string literals and need no owner. The reason is a copy, as it can
// come from the document; a null reasonCode means that no code is written.
struct TaxCategory
{
    const char *code;
    std::string reason;
    const char *reasonCode = nullptr;
};

// A positive rate is standard whatever the document says. The document's category applies to its
// zero-rate rows, so one invoice can mix "S" with one other category but not two kinds of zero
// rate.
TaxCategory categoryOf(const InvoiceDocument &doc, double rate)
{
    if (rate > 0)
        return {"S", {}};
    switch (doc.zeroRateCategory) {
    case ZeroRateCategory::exempt:
        return {"E", trimmed(doc.exemptionReason)};
    case ZeroRateCategory::reverseCharge:
        return {"AE", "Reverse charge", "VATEX-EU-AE"};
    case ZeroRateCategory::intraCommunity:
        return {"K", "Intra-community supply", "VATEX-EU-IC"};
    case ZeroRateCategory::zeroRated:
        break;
    }
    return {"Z", {}};
}

// The CII document: ram: and udt: elements by prefix, indented by two.
class Writer : public XmlTextWriter
{
public:
    Writer() : XmlTextWriter("the e-invoice XML")
    {
        // Indentation is set before anything is written, and the document is opened here, so the
        // first start() already makes the root element.
        indentWith("  ");
        startDocument();
    }

    void text(const std::string &text) { writeString(text); }
    // A ram: element holding a text.
    void element(const char *name, const std::string &value)
    {
        start("ram", name);
        text(value);
        end();
    }
    // The attribute has to be written before the text, because the text closes the start tag.
    void element(const char *name, const std::string &text, const char *attributeName, const std::string &value)
    {
        start("ram", name);
        attribute(attributeName, value);
        writeString(text);
        end();
    }
    // The date sits in an inner udt: element, so two elements are opened and two closed.
    void date(const char *name, const std::string &stored)
    {
        start("ram", name);
        start("udt", "DateTimeString");
        attribute("format", "102");
        writeString(dateText(stored));
        end();
        end();
    }
};

// Writes one document, once: the XML writer is a member and is finished by write(). The invoice is
// held by reference and has to outlive this object.
class CiiDocument
{
public:
    explicit CiiDocument(const InvoiceDocument &doc) : m_doc(doc), m_breakdown(taxBreakdown(doc)) {}

    std::string write()
    {
        w.start("rsm", "CrossIndustryInvoice");
        // Declared on the root while its start tag is still open, so the elements inside can use
        // the prefixes without declaring them again.
        w.namespaceDeclaration("rsm", rsm);
        w.namespaceDeclaration("qdt", qdt);
        w.namespaceDeclaration("ram", ram);
        w.namespaceDeclaration("udt", udt);

        w.start("rsm", "ExchangedDocumentContext");
        w.start("ram", "GuidelineSpecifiedDocumentContextParameter");
        w.element("ID", "urn:cen.eu:en16931:2017");
        w.end();
        w.end();

        w.start("rsm", "ExchangedDocument");
        w.element("ID", text(m_doc.invoiceNumber));
        w.element("TypeCode", "380");
        w.date("IssueDateTime", m_doc.issueDate);
        // Blank optional fields leave out their whole element, here and below, rather than writing
        // an empty one.
        if (!isBlank(m_doc.notes)) {
            w.start("ram", "IncludedNote");
            w.element("Content", text(m_doc.notes));
            w.end();
        }
        w.end();

        w.start("rsm", "SupplyChainTradeTransaction");
        // Line numbers count from 1 and follow the order of the items.
        for (std::size_t i = 0; i < m_doc.items.size(); ++i)
            line(i + 1, m_doc.items[i]);
        agreement();
        delivery();
        settlement();
        w.end();

        w.end();
        return w.finish();
    }

private:
    // Trimmed last, so that white space left at the ends by xmlSafe goes as well.
    static std::string text(std::string_view value) { return trimmed(xmlSafe(value)); }

    // Writes one row with its price, quantity, tax and total. The net amount is rounded once at
    // the top, and both the line total and the discount are derived from that figure.
    void line(std::size_t number, const LineItem &item)
    {
        const double rate = rowTaxRate(item, m_doc.taxRate);
        const TaxCategory category = categoryOf(m_doc, rate);
        const double net = roundCents(rowAmount(item));
        w.start("ram", "IncludedSupplyChainTradeLineItem");
        w.start("ram", "AssociatedDocumentLineDocument");
        w.element("LineID", std::to_string(number));
        w.end();
        w.start("ram", "SpecifiedTradeProduct");
        w.element("Name", item.description.empty() ? std::string("Item") : text(item.description));
        w.end();
        w.start("ram", "SpecifiedLineTradeAgreement");
        w.start("ram", "NetPriceProductTradePrice");
        // The price before the row's discount; the discount follows as an allowance of its own, so
        // taking it off here too would count it twice.
        w.element("ChargeAmount", decimalText(item.rate));
        w.end();
        w.end();
        w.start("ram", "SpecifiedLineTradeDelivery");
        // A unit with no known code is written as C62, since the quantity needs a unit code.
        w.element("BilledQuantity", decimalText(item.qty), "unitCode", unitCode(item.unit).value_or("C62"));
        w.end();
        w.start("ram", "SpecifiedLineTradeSettlement");
        w.start("ram", "ApplicableTradeTax");
        w.element("TypeCode", "VAT");
        w.element("CategoryCode", category.code);
        w.element("RateApplicablePercent", decimalText(rate));
        w.end();
        if (item.discountRate > 0) {
            // The row's own discount: what it takes off the row before tax.
            const double gross = roundCents(item.qty * item.rate);
            // The difference of two rounded figures, not a rounded percentage, so gross less
            // allowance is the line total to the cent. One piece at 9.99 with 15% off: net 8.49,
            // allowance 1.50. No group is passed, because the row has already stated its tax.
            allowance(item.discountRate, gross, roundCents(gross - net), nullptr);
        }
        w.start("ram", "SpecifiedTradeSettlementLineMonetarySummation");
        w.element("LineTotalAmount", amountText(net));
        w.end();
        w.end();
        w.end();
    }

    // Used for row discounts and for the document discount. The document's needs a group, whose
    // category and rate say which tax basis it lowers; a row passes null.
    void allowance(double percent, double basis, double amount, const TaxGroup *group)
    {
        w.start("ram", "SpecifiedTradeAllowanceCharge");
        w.start("ram", "ChargeIndicator");
        w.start("udt", "Indicator");
        // False marks an allowance; true would make it a charge and add the amount. The amount
        // itself is therefore written as a positive number.
        w.text("false");
        w.end();
        w.end();
        w.element("CalculationPercent", decimalText(percent));
        w.element("BasisAmount", amountText(basis));
        w.element("ActualAmount", amountText(amount));
        w.element("Reason", "Discount");
        if (group) {
            w.start("ram", "CategoryTradeTax");
            w.element("TypeCode", "VAT");
            w.element("CategoryCode", categoryOf(m_doc, group->rate).code);
            w.element("RateApplicablePercent", decimalText(group->rate));
            w.end();
        }
        w.end();
    }

    // Seller and buyer share this layout. Blank fields are skipped, except for the name and the
    // country, which are written in any case.
    void party(const char *name, const std::string &partyName, const std::string &address, const std::string &postcode,
               const std::string &city, const std::string &country, const std::string &email, const std::string &vatId,
               const std::string &taxNumber)
    {
        w.start("ram", name);
        w.element("Name", text(partyName));
        w.start("ram", "PostalTradeAddress");
        if (!isBlank(postcode))
            w.element("PostcodeCode", text(postcode));
        const std::vector<std::string> lines = addressLines(address);
        static constexpr const char *lineNames[] = {"LineOne", "LineTwo", "LineThree"};
        // The index stays inside lineNames because addressLines returns at most three lines. They
        // are trimmed already and need only xmlSafe.
        for (std::size_t i = 0; i < lines.size(); ++i)
            w.element(lineNames[i], xmlSafe(lines[i]));
        if (!isBlank(city))
            w.element("CityName", text(city));
        w.element("CountryID", text(country));
        w.end();
        if (!isBlank(email)) {
            w.start("ram", "URIUniversalCommunication");
            w.element("URIID", text(email), "schemeID", "EM");
            w.end();
        }
        // One registration at most: the tax number is used only when there is no VAT ID.
        if (!isBlank(vatId)) {
            w.start("ram", "SpecifiedTaxRegistration");
            w.element("ID", text(vatId), "schemeID", "VA");
            w.end();
        } else if (!isBlank(taxNumber)) {
            w.start("ram", "SpecifiedTaxRegistration");
            w.element("ID", text(taxNumber), "schemeID", "FC");
            w.end();
        }
        w.end();
    }

    void agreement()
    {
        w.start("ram", "ApplicableHeaderTradeAgreement");
        if (!isBlank(m_doc.buyerReference))
            w.element("BuyerReference", text(m_doc.buyerReference));
        party("SellerTradeParty", m_doc.businessName, m_doc.businessAddress, m_doc.businessPostcode, m_doc.businessCity,
              m_doc.businessCountry, m_doc.businessEmail, m_doc.businessVatId, m_doc.businessTaxId);
        // The buyer has no tax number to pass, so only a VAT ID can give it a registration.
        party("BuyerTradeParty", m_doc.clientName, m_doc.clientAddress, m_doc.clientPostcode, m_doc.clientCity,
              m_doc.clientCountry, m_doc.clientEmail, m_doc.clientVatId, {});
        if (!isBlank(m_doc.reference)) {
            w.start("ram", "BuyerOrderReferencedDocument");
            w.element("IssuerAssignedID", text(m_doc.reference));
            w.end();
        }
        w.end();
    }

    void delivery()
    {
        // This element is written even when nothing goes into it, as the schema expects it between
        // agreement and settlement.
        w.start("ram", "ApplicableHeaderTradeDelivery");
        // An intra-community supply states where and when goods went; the
        // program has no delivery date of its own, so the issue date stands
        // for it and the client's country for the destination.
        if (usesCategory("K")) {
            w.start("ram", "ShipToTradeParty");
            w.start("ram", "PostalTradeAddress");
            w.element("CountryID", text(m_doc.clientCountry));
            w.end();
            w.end();
            w.start("ram", "ActualDeliverySupplyChainEvent");
            w.date("OccurrenceDateTime", m_doc.issueDate);
            w.end();
        }
        w.end();
    }

    // Looks at the tax groups, not at the document's setting: an intra-community invoice whose
    // rows all carry a positive rate does not use "K". Comparing with a string_view compares the
    // characters, not the pointers.
    bool usesCategory(std::string_view code) const
    {
        for (const TaxGroup &group : m_breakdown.groups) {
            if (categoryOf(m_doc, group.rate).code == code)
                return true;
        }
        return false;
    }

    // Writes how to pay, then the tax per group, the discounts, the terms and the totals. Without
    // payment details the reference, payee and account are left out, and the rest stays the same.
    void settlement()
    {
        const std::optional<PaymentDetails> payment = paymentDetailsOf(m_doc);
        const Totals &totals = m_breakdown.totals;
        w.start("ram", "ApplicableHeaderTradeSettlement");
        if (payment && !payment->reference.empty())
            w.element("PaymentReference", text(payment->reference));
        w.element("InvoiceCurrencyCode", m_doc.currency);
        // A separate payee is named only when it differs from the seller; the account below
        // carries the payee's name in both cases.
        if (payment && !payment->payee.empty() && payment->payee != trimmed(m_doc.businessName)) {
            w.start("ram", "PayeeTradeParty");
            w.element("Name", text(payment->payee));
            w.end();
        }
        if (payment) {
            w.start("ram", "SpecifiedTradeSettlementPaymentMeans");
            w.element("TypeCode", "58");
            w.start("ram", "PayeePartyCreditorFinancialAccount");
            w.element("IBANID", text(payment->iban));
            if (!payment->payee.empty())
                w.element("AccountName", text(payment->payee));
            w.end();
            if (!payment->bic.empty()) {
                w.start("ram", "PayeeSpecifiedCreditorFinancialInstitution");
                w.element("BICID", text(payment->bic));
                w.end();
            }
            w.end();
        }
        // Summed from the same bases that are written per group, so the total basis agrees with
        // them. Small binary errors of the sum vanish when amountText rounds it.
        double basis = 0;
        for (const TaxGroup &group : m_breakdown.groups) {
            const TaxCategory category = categoryOf(m_doc, group.rate);
            w.start("ram", "ApplicableTradeTax");
            w.element("CalculatedAmount", amountText(group.tax));
            w.element("TypeCode", "VAT");
            // Standard and zero-rated groups have no reason, and neither has an exempt one whose
            // reason was left blank.
            if (!category.reason.empty())
                w.element("ExemptionReason", xmlSafe(category.reason));
            w.element("BasisAmount", amountText(group.base));
            w.element("CategoryCode", category.code);
            if (category.reasonCode)
                w.element("ExemptionReasonCode", category.reasonCode);
            w.element("RateApplicablePercent", decimalText(group.rate));
            w.end();
            basis += group.base;
        }
        // The document discount, one allowance per tax group: each group's
        // share is what its basis was reduced by.
        if (totals.discountRate > 0) {
            // Groups of 100.00 and 50.00 with 10% off give allowances of 10.00 and 5.00 and bases
            // of 90.00 and 45.00. The summary then has 150.00 for the lines, 15.00 for the
            // allowances and 135.00 as the basis.
            for (const TaxGroup &group : m_breakdown.groups)
                allowance(totals.discountRate, group.amount, group.discount, &group);
        }
        w.start("ram", "SpecifiedTradePaymentTerms");
        if (!isBlank(m_doc.paymentInstructions))
            w.element("Description", text(m_doc.paymentInstructions));
        // The due date is written even without payment instructions, so the terms element is not
        // empty.
        w.date("DueDateDateTime", m_doc.dueDate);
        w.end();
        w.start("ram", "SpecifiedTradeSettlementHeaderMonetarySummation");
        w.element("LineTotalAmount", amountText(totals.subtotal));
        if (totals.discountRate > 0)
            w.element("AllowanceTotalAmount", amountText(totals.discount));
        w.element("TaxBasisTotalAmount", amountText(basis));
        w.element("TaxTotalAmount", amountText(totals.tax), "currencyID", m_doc.currency);
        // Grand total and amount due are the same figure: no prepayment is taken off.
        w.element("GrandTotalAmount", amountText(totals.total));
        w.element("DuePayableAmount", amountText(totals.total));
        w.end();
        w.end();
    }

    // Both are set in the constructor and stay unchanged, so all parts of the document work from
    // the same figures.
    const InvoiceDocument &m_doc;
    const TaxBreakdown m_breakdown;
    Writer w;
};
} // namespace

std::string writeCii(const InvoiceDocument &document)
{
    return CiiDocument(document).write();
}

} // namespace fennick
