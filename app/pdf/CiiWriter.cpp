/*
 * Writes an invoice as a Cross Industry Invoice in XML, following EN 16931 or its XRechnung
 * variant. writeCii() makes sure the document is an e-invoice, and CiiDocument then walks it once:
 * context and header, one entry per row, then agreement, delivery and settlement. Its methods all
 * write to the one Writer, so the order of calls is the order of the elements, and each start()
 * needs its end(). The tax breakdown is worked out once in the constructor and supplies both the
 * tax groups and the totals.
 */
#include "CiiWriter.h"

#include "EInvoiceParts.h"
#include "TaxTexts.h"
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
// The namespaces that write() declares on the root element. The start() calls name them by prefix
// only, so a prefix used there must be among the four declared.
constexpr const char *rsm = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr const char *ram = "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100";
constexpr const char *udt = "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100";
constexpr const char *qdt = "urn:un:unece:uncefact:data:standard:QualifiedDataType:100";

// A stored date as CII format 102 (YYYYMMDD); a day past the month's end
// becomes the date it stands for, as on the page.
std::string dateText(const std::string &stored)
{
    const auto date = parseIsoDate(stored);
    // Text that parseIsoDate() does not accept goes out as stored, only without its dashes; an
    // empty date stays empty. 2024-03-15 becomes 20240315.
    std::string iso = date ? formatIsoDate(*date) : stored;
    std::string out;
    for (char c : iso) {
        if (c != '-')
            out += c;
    }
    return out;
}

// The CII document: ram: and udt: elements by prefix, indented by two.
class Writer : public XmlTextWriter
{
public:
    Writer() : XmlTextWriter("the e-invoice XML")
    {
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
    void element(const char *name, const std::string &text, const char *attributeName, const std::string &value)
    {
        start("ram", name);
        // The attribute has to precede the text, because it belongs to the opening tag. Note the
        // order of parameters: the text comes before the attribute.
        attribute(attributeName, value);
        writeString(text);
        end();
    }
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

class CiiDocument
{
public:
    // The document is kept by reference and must outlive this object. write() is meant to be
    // called once, as it finishes the only Writer.
    explicit CiiDocument(const InvoiceDocument &doc)
        : m_doc(doc), m_xrechnung(isXRechnung(doc)), m_digits(amountDigits(doc)), m_breakdown(taxBreakdown(doc))
    {}

    std::string write()
    {
        w.start("rsm", "CrossIndustryInvoice");
        // Declared right after the root is opened, while its tag can still take them, so that they
        // hold for everything inside.
        w.namespaceDeclaration("rsm", rsm);
        w.namespaceDeclaration("qdt", qdt);
        w.namespaceDeclaration("ram", ram);
        w.namespaceDeclaration("udt", udt);

        w.start("rsm", "ExchangedDocumentContext");
        // XRechnung names its business process as well as its guideline; a plain EN 16931 invoice
        // states the guideline alone.
        if (m_xrechnung) {
            w.start("ram", "BusinessProcessSpecifiedDocumentContextParameter");
            w.element("ID", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
            w.end();
        }
        w.start("ram", "GuidelineSpecifiedDocumentContextParameter");
        w.element("ID", m_xrechnung ? "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0"
                                    : "urn:cen.eu:en16931:2017");
        w.end();
        w.end();

        w.start("rsm", "ExchangedDocument");
        w.element("ID", text(m_doc.invoiceNumber));
        w.element("TypeCode", typeCodeOf(m_doc));
        w.date("IssueDateTime", m_doc.issueDate);
        if (!isBlank(m_doc.notes)) {
            w.start("ram", "IncludedNote");
            w.element("Content", text(m_doc.notes));
            w.end();
        }
        w.end();

        w.start("rsm", "SupplyChainTradeTransaction");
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
    // Trimming comes last, so a blank that xmlSafe() leaves at either end goes too.
    static std::string text(std::string_view value) { return trimmed(xmlSafe(value)); }
    // For sums of money, in the currency's number of decimals. Unit prices, quantities and
    // percentages go through decimalText() instead, which is not given that number.
    std::string amount(double value) const { return amountText(value, m_digits); }

    void line(std::size_t number, const LineItem &item)
    {
        const double rate = rowTaxRate(item, m_doc.taxRate);
        const TaxCategory category = categoryOf(m_doc, rate);
        // Rounded here once, so that the row's total and the discount worked out from it below
        // agree to the last digit.
        const double net = roundMinorUnits(rowAmount(item, m_digits), m_digits);
        w.start("ram", "IncludedSupplyChainTradeLineItem");
        w.start("ram", "AssociatedDocumentLineDocument");
        w.element("LineID", std::to_string(number));
        w.end();
        w.start("ram", "SpecifiedTradeProduct");
        w.element("Name", item.description.empty() ? std::string("Item") : text(item.description));
        w.end();
        w.start("ram", "SpecifiedLineTradeAgreement");
        w.start("ram", "NetPriceProductTradePrice");
        // The unit price before the row's discount, which is stated on its own further down.
        w.element("ChargeAmount", decimalText(item.rate));
        w.end();
        w.end();
        w.start("ram", "SpecifiedLineTradeDelivery");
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
            const double gross = roundMinorUnits(item.qty * item.rate, m_digits);
            // The discount is gross minus net, not a percentage worked out anew, so the three
            // figures add up: 3 at 19.99 less 10 % is 59.97 gross and 53.97 net, hence 6.00 off.
            // Rounding again removes what the subtraction of doubles leaves. No group is passed,
            // as the row has stated its tax category already.
            allowance(item.discountRate, gross, roundMinorUnits(gross - net, m_digits), nullptr);
        }
        w.start("ram", "SpecifiedTradeSettlementLineMonetarySummation");
        w.element("LineTotalAmount", amount(net));
        w.end();
        w.end();
        w.end();
    }

    void allowance(double percent, double basis, double actual, const TaxGroup *group)
    {
        w.start("ram", "SpecifiedTradeAllowanceCharge");
        // False marks an allowance, which lowers the sum; true would make it a charge.
        w.start("ram", "ChargeIndicator");
        w.start("udt", "Indicator");
        w.text("false");
        w.end();
        w.end();
        w.element("CalculationPercent", decimalText(percent));
        w.element("BasisAmount", amount(basis));
        w.element("ActualAmount", amount(actual));
        w.element("Reason", "Discount");
        // A discount on the whole document belongs to no row, so it has to name the tax category
        // and rate it reduces.
        if (group) {
            w.start("ram", "CategoryTradeTax");
            w.element("TypeCode", "VAT");
            w.element("CategoryCode", categoryOf(m_doc, group->rate).code);
            w.element("RateApplicablePercent", decimalText(group->rate));
            w.end();
        }
        w.end();
    }

    void party(const char *name, const std::string &partyName, const std::string &address, const std::string &postcode,
               const std::string &city, const std::string &country, const std::string &email, const std::string &vatId,
               const std::string &taxNumber, const std::string &registrationId = {}, bool contact = false)
    {
        w.start("ram", name);
        w.element("Name", text(partyName));
        if (!isBlank(registrationId)) {
            w.start("ram", "SpecifiedLegalOrganization");
            w.element("ID", text(registrationId));
            w.end();
        }
        // sellerContact() reads the business fields whatever party is being written, so only the
        // call for the seller may ask for it.
        if (contact)
            sellerContact();
        w.start("ram", "PostalTradeAddress");
        if (!isBlank(postcode))
            w.element("PostcodeCode", text(postcode));
        // There are names for three lines and the loop does not check the index: it relies on
        // addressLines() giving no more than three.
        const std::vector<std::string> lines = addressLines(address);
        static constexpr const char *lineNames[] = {"LineOne", "LineTwo", "LineThree"};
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
        // The VAT ID goes first; the tax number is written only when there is none, under its own
        // scheme code.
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

    // Who at the seller answers questions about the invoice: the business
    // itself, reached by its phone and e-mail.
    void sellerContact()
    {
        w.start("ram", "DefinedTradeContact");
        w.element("PersonName", text(m_doc.businessName));
        if (!isBlank(m_doc.businessPhone)) {
            w.start("ram", "TelephoneUniversalCommunication");
            w.element("CompleteNumber", text(m_doc.businessPhone));
            w.end();
        }
        if (!isBlank(m_doc.businessEmail)) {
            w.start("ram", "EmailURIUniversalCommunication");
            w.element("URIID", text(m_doc.businessEmail));
            w.end();
        }
        w.end();
    }

    void agreement()
    {
        w.start("ram", "ApplicableHeaderTradeAgreement");
        if (!isBlank(m_doc.buyerReference))
            w.element("BuyerReference", text(m_doc.buyerReference));
        // The last argument asks for the contact, which XRechnung requires of the seller.
        party("SellerTradeParty", m_doc.businessName, m_doc.businessAddress, m_doc.businessPostcode, m_doc.businessCity,
              m_doc.businessCountry, m_doc.businessEmail, m_doc.businessVatId, m_doc.businessTaxId,
              m_doc.businessRegistrationId, isXRechnung(m_doc));
        // The buyer has no tax number, registration or contact here: an empty text and the
        // defaults leave those elements out.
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
        // Where and when the goods went or the service was done: the client's
        // place, and the date of supply when one is given. An
        // intra-community supply must state a date: the issue date stands for
        // it when none is given.
        w.start("ram", "ApplicableHeaderTradeDelivery");
        w.start("ram", "ShipToTradeParty");
        w.element("Name", text(m_doc.clientName));
        w.start("ram", "PostalTradeAddress");
        if (!isBlank(m_doc.clientPostcode))
            w.element("PostcodeCode", text(m_doc.clientPostcode));
        if (!isBlank(m_doc.clientCity))
            w.element("CityName", text(m_doc.clientCity));
        w.element("CountryID", text(m_doc.clientCountry));
        w.end();
        w.end();
        // One end of the period is enough to count as a period, here as in billingPeriod(). With
        // either given, a "K" invoice without a delivery date does not fall back to the issue
        // date.
        const bool period = !m_doc.servicePeriodStart.empty() || !m_doc.servicePeriodEnd.empty();
        if (!m_doc.deliveryDate.empty() || (usesCategory("K") && !period)) {
            w.start("ram", "ActualDeliverySupplyChainEvent");
            w.date("OccurrenceDateTime", m_doc.deliveryDate.empty() ? m_doc.issueDate : m_doc.deliveryDate);
            w.end();
        }
        w.end();
    }

    // The service period (BG-14), between the tax breakdown and the
    // allowances as CII orders them.
    void billingPeriod()
    {
        if (m_doc.servicePeriodStart.empty() && m_doc.servicePeriodEnd.empty())
            return;
        w.start("ram", "BillingSpecifiedPeriod");
        // A period with one end open is written with the end it has.
        if (!m_doc.servicePeriodStart.empty())
            w.date("StartDateTime", m_doc.servicePeriodStart);
        if (!m_doc.servicePeriodEnd.empty())
            w.date("EndDateTime", m_doc.servicePeriodEnd);
        w.end();
    }

    bool usesCategory(std::string_view code) const
    {
        // The category follows from the group's rate through categoryOf(), as it does in line()
        // and settlement(), so all three name the same one for a rate.
        for (const TaxGroup &group : m_breakdown.groups) {
            if (categoryOf(m_doc, group.rate).code == code)
                return true;
        }
        return false;
    }

    void settlement()
    {
        const std::optional<PaymentDetails> payment = paymentDetailsOf(m_doc);
        const Totals &totals = m_breakdown.totals;
        w.start("ram", "ApplicableHeaderTradeSettlement");
        // Without payment details the reference, payee and account are all left out; the payment
        // instructions still go into the terms below.
        if (payment && !payment->reference.empty())
            w.element("PaymentReference", text(payment->reference));
        w.element("InvoiceCurrencyCode", m_doc.currency);
        // A payee is named only when it is someone other than the seller. The business name is
        // trimmed for the comparison, so stray blanks around it do not make a second party.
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
        // Adds up the bases written for the groups, so the taxable total in the summation matches
        // them: 90.00 and 45.00 give 135.00.
        double basis = 0;
        for (const TaxGroup &group : m_breakdown.groups) {
            const TaxCategory category = categoryOf(m_doc, group.rate);
            w.start("ram", "ApplicableTradeTax");
            w.element("CalculatedAmount", amount(group.tax));
            w.element("TypeCode", "VAT");
            // Only a category that carries a reason gets one. The text stands before the basis and
            // the code after the category, the order CII sets.
            if (!category.reason.empty())
                w.element("ExemptionReason", xmlSafe(category.reason));
            w.element("BasisAmount", amount(group.base));
            w.element("CategoryCode", category.code);
            if (category.reasonCode)
                w.element("ExemptionReasonCode", category.reasonCode);
            w.element("RateApplicablePercent", decimalText(group.rate));
            w.end();
            basis += group.base;
        }
        billingPeriod();
        // The document discount, one allowance per tax group: each group's
        // share is what its basis was reduced by.
        if (totals.discountRate > 0) {
            // group.amount is the sum before the discount and group.base, written above, the one
            // after it: 100.00 with 10 % off is stated as 10.00 on a basis of 100.00, leaving
            // 90.00 to tax.
            for (const TaxGroup &group : m_breakdown.groups)
                allowance(totals.discountRate, group.amount, group.discount, &group);
        }
        // Written for every invoice, since the due date goes here even when there are no
        // instructions.
        w.start("ram", "SpecifiedTradePaymentTerms");
        if (!isBlank(m_doc.paymentInstructions))
            w.element("Description", text(m_doc.paymentInstructions));
        w.date("DueDateDateTime", m_doc.dueDate);
        w.end();
        w.start("ram", "SpecifiedTradeSettlementHeaderMonetarySummation");
        // The figures build on each other, and a receiver can check them: rows of 100.00 less an
        // allowance of 10.00 give a basis of 90.00, and 19 % tax of 17.10 gives 107.10. The amount
        // due equals the grand total, as no prepayment is written.
        w.element("LineTotalAmount", amount(totals.subtotal));
        if (totals.discountRate > 0)
            w.element("AllowanceTotalAmount", amount(totals.discount));
        w.element("TaxBasisTotalAmount", amount(basis));
        // The one amount that carries its currency; the others go by InvoiceCurrencyCode.
        w.element("TaxTotalAmount", amount(totals.tax), "currencyID", m_doc.currency);
        w.element("GrandTotalAmount", amount(totals.total));
        w.element("DuePayableAmount", amount(totals.total));
        w.end();
        if (!isBlank(m_doc.precedingInvoiceNumber)) {
            // The invoice a credit note credits (BT-25, BT-26).
            w.start("ram", "InvoiceReferencedDocument");
            w.element("IssuerAssignedID", text(m_doc.precedingInvoiceNumber));
            if (!m_doc.precedingInvoiceDate.empty()) {
                // Spelled out and not left to Writer::date(), because this date takes the qdt
                // namespace where that method writes udt.
                w.start("ram", "FormattedIssueDateTime");
                w.start("qdt", "DateTimeString");
                w.attribute("format", "102");
                w.text(dateText(m_doc.precedingInvoiceDate));
                w.end();
                w.end();
            }
            w.end();
        }
        w.end();
    }

    const InvoiceDocument &m_doc;
    const bool m_xrechnung;
    const int m_digits;
    const TaxBreakdown m_breakdown;
    Writer w;
};
} // namespace

// Converts a document that is not an e-invoice yet before writing it. CiiDocument keeps only a
// reference, so it is built and written in one expression: a converted copy lasts to the end of
// that statement and no longer.
std::string writeCii(const InvoiceDocument &document)
{
    if (isEInvoice(document))
        return CiiDocument(document).write();
    return CiiDocument(asEInvoice(document)).write();
}

} // namespace fennick
