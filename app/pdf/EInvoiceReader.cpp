/*
 * Turns the bytes of a received XML invoice into one ReceivedInvoice, whichever of the two
 * syntaxes, CII or UBL, it is written in. readEInvoiceXml parses with a libxml2 loaded at run
 * time, whose callbacks stop at a DOCTYPE or at too deep a nesting, and then chooses the reader by
 * the root element's name and namespace. The readers walk the tree through Node, a view on which a
 * missing element reads as empty, so optional terms need no checks. Contents are copied as stated,
 * without checking sums or required fields. The results own their strings, so the tree can be
 * freed on return.
 */
#include "EInvoiceReader.h"

#include "SharedLibrary.h"
#include "core/Logo.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace fennick {

namespace {

// One list for two uses: it declares the members of LibXml2Reader and names what is loaded from
// the library. A function called through that struct has to be added here.
#define FENNICK_LIBXML2_READER_FUNCTIONS(X)                                                                            \
    X(xmlInitParser)                                                                                                   \
    X(xmlNewParserCtxt)                                                                                                \
    X(xmlFreeParserCtxt)                                                                                               \
    X(xmlCtxtReadMemory)                                                                                               \
    X(xmlCtxtGetLastError)                                                                                             \
    X(xmlStopParser)                                                                                                   \
    X(xmlFreeDoc)                                                                                                      \
    X(xmlDocGetRootElement)                                                                                            \
    X(xmlSetGenericErrorFunc)

// The library's functions under their own names, called through a pointer to this struct instead
// of being linked.
struct LibXml2Reader
{
    FENNICK_LIBXML2_READER_FUNCTIONS(FENNICK_LIBRARY_FUNCTION)
};

const LibXml2Reader *libXml2()
{
    // Loaded on the first call and kept, a failure included: a library that was not found is not
    // searched for again in the same process.
    static const std::optional<LibXml2Reader> loaded = [] {
        auto libxml2 = FENNICK_LOAD_FUNCTIONS(LibXml2Reader, "libxml2.so.2", FENNICK_LIBXML2_READER_FUNCTIONS);
        // Part of the static's initialiser, so it runs once, on one thread, before a parser
        // context can be made.
        if (libxml2)
            libxml2->xmlInitParser();
        return libxml2;
    }();
    // Null when the library could not be loaded; readEInvoiceXml reports that as unavailable.
    return loaded ? &*loaded : nullptr;
}

// Where libxml2 reports what no parser context receives (a failed encoding
// conversion): nowhere, as the context's own errors are read back instead.
void ignoreGenericError(void *, const char *, ...) {}

// What the parser's callbacks found, kept in the context's _private.
struct ParseGuard
{
    // The callbacks are plain functions that receive the parser context and nothing else of ours,
    // so the loaded library travels with the guard.
    const LibXml2Reader *xml = nullptr;
    // The handler that libxml2 installed itself and that builds the tree; startElementWithinDepth
    // passes accepted elements on to it.
    startElementNsSAX2Func startElement = nullptr;
    // Both flags tell a deliberate stop from a syntax error, which the parser's own state would
    // not.
    bool doctype = false;
    bool tooDeep = false;
};

// A DOCTYPE is where entities would be declared: stop there, before any is.
void refuseDoctype(void *context, const xmlChar *, const xmlChar *, const xmlChar *)
{
    // libxml2 passes the parser context itself as the callback's user data unless another is set,
    // and none is set here.
    auto *parser = static_cast<xmlParserCtxtPtr>(context);
    auto *guard = static_cast<ParseGuard *>(parser->_private);
    guard->doctype = true;
    // Ends the parse at this point, so the declarations inside the DOCTYPE are not read.
    guard->xml->xmlStopParser(parser);
}

// Stands in for the tree builder's own handler and limits the depth while parsing, before a deeply
// nested tree has been built.
void startElementWithinDepth(void *context, const xmlChar *localName, const xmlChar *prefix, const xmlChar *uri,
                             int namespaceCount, const xmlChar **namespaces, int attributeCount, int defaulted,
                             const xmlChar **attributes)
{
    auto *parser = static_cast<xmlParserCtxtPtr>(context);
    auto *guard = static_cast<ParseGuard *>(parser->_private);
    // nameNr is the number of elements open on the parser's name stack.
    if (parser->nameNr > maxEInvoiceXmlDepth) {
        guard->tooDeep = true;
        guard->xml->xmlStopParser(parser);
        // The refused element is not passed on, so it does not join the tree.
        return;
    }
    // Without this call the tree would get no elements, as this function has replaced the handler
    // that creates them.
    guard->startElement(context, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                        attributes);
}

std::string_view name(const xmlNode *node)
{
    // A view into the tree, valid as long as the document is. The name comes without its prefix,
    // which libxml2 keeps apart in the namespace.
    return reinterpret_cast<const char *>(node->name);
}

bool isBlankChar(char c)
{
    // The four characters that XML counts as white space, whatever the locale.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string trimmed(std::string text)
{
    // Blanks inside the text stay. In a text of blanks alone, start runs to the end and the second
    // loop stops at once, which leaves an empty string.
    std::size_t start = 0;
    while (start < text.size() && isBlankChar(text[start]))
        ++start;
    std::size_t end = text.size();
    while (end > start && isBlankChar(text[end - 1]))
        --end;
    return text.substr(start, end - start);
}

// The element children of a node with one local name, in order. The
// syntaxes' prefixes vary from file to file; within its parent each local
// name is one term.
class Node
{
public:
    // Implicit on purpose of use: child() returns raw tree pointers and {} as Nodes. A null Node
    // is a valid value whose children, texts and amounts are empty, which lets the readers chain
    // lookups without testing each step.
    Node(const xmlNode *node = nullptr) : m_node(node) {}
    explicit operator bool() const { return m_node != nullptr; }

    Node child(std::string_view local) const
    {
        // Looks at direct children and takes the first match; use children() for terms that may
        // repeat.
        for (const xmlNode *c = m_node ? m_node->children : nullptr; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && name(c) == local)
                return c;
        }
        return {};
    }
    Node at(std::initializer_list<std::string_view> path) const
    {
        // Follows the path one child at a time. Once a step is missing the node is null, and the
        // remaining steps keep it null.
        Node node = *this;
        for (std::string_view step : path)
            node = node.child(step);
        return node;
    }
    std::vector<Node> children(std::string_view local) const
    {
        // Empty for a null node, so loops over a missing parent simply do not run.
        std::vector<Node> found;
        for (const xmlNode *c = m_node ? m_node->children : nullptr; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE && name(c) == local)
                found.emplace_back(c);
        }
        return found;
    }
    // The element's own text, trimmed.
    std::string text() const
    {
        // Joins the pieces, since a comment or CDATA section splits a text into several nodes:
        // "A<!-- x -->B" gives "AB". Text inside child elements is not included.
        std::string text;
        for (const xmlNode *c = m_node ? m_node->children : nullptr; c; c = c->next) {
            if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content)
                text += reinterpret_cast<const char *>(c->content);
        }
        // Trimmed after joining, so that blanks between two pieces survive.
        return trimmed(std::move(text));
    }
    std::string text(std::initializer_list<std::string_view> path) const { return at(path).text(); }
    std::string attribute(std::string_view attributeName) const
    {
        // Compares the local name alone. A missing attribute and an empty one both give an empty
        // string.
        for (const xmlAttr *a = m_node ? m_node->properties : nullptr; a; a = a->next) {
            // An attribute keeps its value in child text nodes, as an element does, and libxml2
            // lays out the leading fields of both structs alike, children among them. The cast
            // therefore lets text() read it, but no field beyond that common part may be used on
            // such a Node.
            if (reinterpret_cast<const char *>(a->name) == attributeName)
                return Node(reinterpret_cast<const xmlNode *>(a)).text();
        }
        return {};
    }
    // A missing element gives no value rather than zero, so a total that was left out can be told
    // from one stated as 0.
    std::optional<Decimal> amount() const { return m_node ? Decimal::parse(text()) : std::nullopt; }
    std::optional<Decimal> amount(std::initializer_list<std::string_view> path) const { return at(path).amount(); }
    std::string_view localName() const { return m_node ? name(m_node) : std::string_view(); }
    std::string namespaceUri() const
    {
        // Empty for an element in no namespace, which then matches none of the accepted ones.
        return m_node && m_node->ns && m_node->ns->href ? reinterpret_cast<const char *>(m_node->ns->href) : "";
    }

private:
    // Not owned: the document has to outlive each Node that points into it.
    const xmlNode *m_node;
};

void appendIfStated(std::vector<std::string> &list, std::string text)
{
    // Keeps blank entries out of lists for elements that are present but empty.
    if (!text.empty())
        list.push_back(std::move(text));
}

// "Text [scheme]" where a scheme is stated.
std::string withScheme(const Node &node)
{
    // An ID of 123 with schemeID 0088 becomes "123 [0088]". A scheme without a text gives nothing,
    // so appendIfStated can drop it.
    std::string text = node.text();
    const std::string scheme = node.attribute("schemeID");
    if (!text.empty() && !scheme.empty())
        text += " [" + scheme + "]";
    return text;
}

// CII's dates are format 102 (yyyymmdd); anything else is kept as stated.
std::string ciiDate(const Node &node)
{
    // 20240315 becomes 2024-03-15, the form UBL states its dates in. The test is for eight digits,
    // not for the format attribute or for a real calendar day.
    std::string text = node.text();
    if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos)
        return text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2);
    return text;
}

bool indicator(const Node &node)
{
    // The two spellings of true in XML Schema. Anything else, a missing element included, is
    // false, which makes the entry an allowance and not a charge.
    const std::string text = node.text();
    return text == "true" || text == "1";
}

ReceivedAttachment attachmentFrom(const Node &binary)
{
    // Fills the name, type and content; the callers add the id, description and link, which stand
    // outside the binary element.
    ReceivedAttachment attachment;
    attachment.fileName = binary.attribute("filename");
    attachment.mimeType = binary.attribute("mimeCode");
    // Base64 with the line breaks and blanks XML writers put in.
    std::string compact;
    // text() trims the ends alone, so the line breaks within the data are removed here before
    // decoding.
    for (char c : binary.text()) {
        if (!isBlankChar(c))
            compact += c;
    }
    // Data that cannot be decoded leaves the content empty but keeps the name and type, so one bad
    // attachment does not cost the whole invoice.
    attachment.content = decodeBase64(compact).value_or(std::string());
    return attachment;
}

// ---------------------------------------------------------------- CII

ReceivedAddress ciiAddress(const Node &address)
{
    ReceivedAddress result;
    // In the order of the address; a blank line closes up instead of leaving a gap.
    for (const char *line : {"LineOne", "LineTwo", "LineThree"})
        appendIfStated(result.lines, address.text({line}));
    result.postcode = address.text({"PostcodeCode"});
    result.city = address.text({"CityName"});
    result.subdivision = address.text({"CountrySubDivisionName"});
    result.country = address.text({"CountryID"});
    return result;
}

ReceivedParty ciiParty(const Node &party)
{
    ReceivedParty result;
    // A party that is not there comes back with `stated` unset, which tells it from one that is
    // present with empty fields.
    if (!party)
        return result;
    result.stated = true;
    result.name = party.text({"Name"});
    // Local IDs come first, then the global ones, in one list; a scheme stays visible in brackets.
    for (const Node &id : party.children("ID"))
        appendIfStated(result.identifiers, withScheme(id));
    for (const Node &id : party.children("GlobalID"))
        appendIfStated(result.identifiers, withScheme(id));
    result.legalInformation = party.text({"Description"});
    // May be null, as may the contact and endpoint below; their fields then stay empty.
    const Node legal = party.child("SpecifiedLegalOrganization");
    result.legalId = withScheme(legal.child("ID"));
    result.tradingName = legal.text({"TradingBusinessName"});
    const Node contact = party.child("DefinedTradeContact");
    result.contactName = contact.text({"PersonName"});
    // A contact given as a department without a person still gets a name.
    if (result.contactName.empty())
        result.contactName = contact.text({"DepartmentName"});
    result.contactPhone = contact.text({"TelephoneUniversalCommunication", "CompleteNumber"});
    result.contactEmail = contact.text({"EmailURIUniversalCommunication", "URIID"});
    result.address = ciiAddress(party.child("PostalTradeAddress"));
    const Node endpoint = party.at({"URIUniversalCommunication", "URIID"});
    result.electronicAddress = endpoint.text();
    result.electronicScheme = endpoint.attribute("schemeID");
    // Registrations are told apart by scheme: VA is the VAT number, and any other scheme, or none,
    // goes to the tax registration. Of two of the same sort the later one stays.
    for (const Node &registration : party.children("SpecifiedTaxRegistration")) {
        const Node id = registration.child("ID");
        (id.attribute("schemeID") == "VA" ? result.vatId : result.taxRegistration) = id.text();
    }
    return result;
}

ReceivedAllowanceCharge ciiAllowanceCharge(const Node &entry, bool line)
{
    ReceivedAllowanceCharge result;
    // CII wraps the flag in an Indicator element of its own, which UBL does not.
    result.charge = indicator(entry.at({"ChargeIndicator", "Indicator"}));
    result.amount = entry.amount({"ActualAmount"});
    result.baseAmount = entry.amount({"BasisAmount"});
    result.percentage = entry.amount({"CalculationPercent"});
    result.reason = entry.text({"Reason"});
    result.reasonCode = entry.text({"ReasonCode"});
    // A line's allowances fall under the tax category of the line itself, so category and rate are
    // read for those of the whole document alone.
    if (!line) {
        const Node tax = entry.child("CategoryTradeTax");
        result.taxCategory = tax.text({"CategoryCode"});
        result.taxRate = tax.amount({"RateApplicablePercent"});
    }
    return result;
}

ReceivedLine ciiLine(const Node &item)
{
    ReceivedLine line;
    // The line's number and note sit in this element, not directly under the item.
    const Node document = item.child("AssociatedDocumentLineDocument");
    line.id = document.text({"LineID"});
    line.note = document.text({"IncludedNote", "Content"});
    const Node product = item.child("SpecifiedTradeProduct");
    line.standardItemId = withScheme(product.child("GlobalID"));
    line.sellerItemId = product.text({"SellerAssignedID"});
    line.buyerItemId = product.text({"BuyerAssignedID"});
    line.name = product.text({"Name"});
    line.description = product.text({"Description"});
    line.originCountry = product.text({"OriginTradeCountry", "ID"});
    for (const Node &classification : product.children("DesignatedProductClassification")) {
        const Node code = classification.child("ClassCode");
        // Like withScheme, but with the attribute listID: code 1234 of list HS becomes "1234
        // [HS]".
        std::string text = code.text();
        if (const std::string list = code.attribute("listID"); !text.empty() && !list.empty())
            text += " [" + list + "]";
        appendIfStated(line.classifications, std::move(text));
    }
    // Added as pairs of name and value even if one of the two is empty.
    for (const Node &characteristic : product.children("ApplicableProductCharacteristic"))
        line.attributes.emplace_back(characteristic.text({"Description"}), characteristic.text({"Value"}));
    const Node agreement = item.child("SpecifiedLineTradeAgreement");
    line.orderLineReference = agreement.text({"BuyerOrderReferencedDocument", "LineID"});
    // The price before the discount, with the discount per unit inside it; the net price below is
    // the one after it.
    const Node gross = agreement.child("GrossPriceProductTradePrice");
    line.grossPrice = gross.amount({"ChargeAmount"});
    line.priceDiscount = gross.amount({"AppliedTradeAllowanceCharge", "ActualAmount"});
    const Node net = agreement.child("NetPriceProductTradePrice");
    line.netPrice = net.amount({"ChargeAmount"});
    line.priceBaseQuantity = net.amount({"BasisQuantity"});
    // The quantity a price refers to may be stated with either price. The net price's comes first,
    // and if neither has one the field stays without a value.
    if (!line.priceBaseQuantity)
        line.priceBaseQuantity = gross.amount({"BasisQuantity"});
    // The unit is an attribute of the quantity, so the node is kept for both reads.
    const Node quantity = item.at({"SpecifiedLineTradeDelivery", "BilledQuantity"});
    line.quantity = quantity.amount();
    line.unitCode = quantity.attribute("unitCode");
    const Node settlement = item.child("SpecifiedLineTradeSettlement");
    const Node tax = settlement.child("ApplicableTradeTax");
    line.taxCategory = tax.text({"CategoryCode"});
    line.taxRate = tax.amount({"RateApplicablePercent"});
    const Node period = settlement.child("BillingSpecifiedPeriod");
    line.periodStart = ciiDate(period.at({"StartDateTime", "DateTimeString"}));
    line.periodEnd = ciiDate(period.at({"EndDateTime", "DateTimeString"}));
    // `true` marks them as a line's, which leaves out the tax category.
    for (const Node &entry : settlement.children("SpecifiedTradeAllowanceCharge"))
        line.allowancesCharges.push_back(ciiAllowanceCharge(entry, true));
    line.netAmount = settlement.amount({"SpecifiedTradeSettlementLineMonetarySummation", "LineTotalAmount"});
    line.accountingReference = settlement.text({"ReceivableSpecifiedTradeAccountingAccount", "ID"});
    // Of a line's further references, type 130, the invoiced object, is taken; others are passed
    // over.
    for (const Node &reference : settlement.children("AdditionalReferencedDocument")) {
        if (reference.text({"TypeCode"}) == "130")
            line.objectId = withScheme(reference.child("IssuerAssignedID"));
    }
    return line;
}

ReceivedInvoice readCii(const Node &root)
{
    // The caller has checked the root's name and namespace. The sections follow the order of the
    // syntax: context, document, then lines, agreement, delivery and settlement inside the
    // transaction.
    ReceivedInvoice in;
    in.syntax = ReceivedInvoice::Syntax::cii;
    const Node context = root.child("ExchangedDocumentContext");
    in.customization = context.text({"GuidelineSpecifiedDocumentContextParameter", "ID"});
    in.profile = context.text({"BusinessProcessSpecifiedDocumentContextParameter", "ID"});
    const Node document = root.child("ExchangedDocument");
    in.number = document.text({"ID"});
    in.typeCode = document.text({"TypeCode"});
    in.issueDate = ciiDate(document.at({"IssueDateTime", "DateTimeString"}));
    for (const Node &note : document.children("IncludedNote"))
        appendIfStated(in.notes, note.text({"Content"}));

    const Node transaction = root.child("SupplyChainTradeTransaction");
    // Lines stand directly under the transaction, beside the header sections, and keep their
    // order.
    for (const Node &item : transaction.children("IncludedSupplyChainTradeLineItem"))
        in.lines.push_back(ciiLine(item));

    const Node agreement = transaction.child("ApplicableHeaderTradeAgreement");
    in.buyerReference = agreement.text({"BuyerReference"});
    in.seller = ciiParty(agreement.child("SellerTradeParty"));
    in.buyer = ciiParty(agreement.child("BuyerTradeParty"));
    in.taxRepresentative = ciiParty(agreement.child("SellerTaxRepresentativeTradeParty"));
    in.salesOrderReference = agreement.text({"SellerOrderReferencedDocument", "IssuerAssignedID"});
    in.orderReference = agreement.text({"BuyerOrderReferencedDocument", "IssuerAssignedID"});
    in.contractReference = agreement.text({"ContractReferencedDocument", "IssuerAssignedID"});
    in.projectReference = agreement.text({"SpecifiedProcuringProject", "ID"});
    // One element serves three purposes, told apart by the type code: 50 is the tender, 130 the
    // invoiced object, and other codes, or none, mean a supporting document.
    for (const Node &reference : agreement.children("AdditionalReferencedDocument")) {
        const std::string type = reference.text({"TypeCode"});
        if (type == "50") {
            in.tenderReference = reference.text({"IssuerAssignedID"});
        } else if (type == "130") {
            in.objectReference = withScheme(reference.child("IssuerAssignedID"));
        } else {
            const Node binary = reference.child("AttachmentBinaryObject");
            // A supporting document may be just a reference or a link. It is listed all the same,
            // with no content.
            ReceivedAttachment attachment = binary ? attachmentFrom(binary) : ReceivedAttachment{};
            attachment.id = reference.text({"IssuerAssignedID"});
            attachment.description = reference.text({"Name"});
            attachment.uri = reference.text({"URIID"});
            in.attachments.push_back(std::move(attachment));
        }
    }

    const Node delivery = transaction.child("ApplicableHeaderTradeDelivery");
    const Node shipTo = delivery.child("ShipToTradeParty");
    in.deliveryName = shipTo.text({"Name"});
    in.deliveryLocation = withScheme(shipTo.child("ID"));
    // The place of delivery has either a local or a global ID; the local one is preferred.
    if (in.deliveryLocation.empty())
        in.deliveryLocation = withScheme(shipTo.child("GlobalID"));
    in.deliveryAddress = ciiAddress(shipTo.child("PostalTradeAddress"));
    in.deliveryDate = ciiDate(delivery.at({"ActualDeliverySupplyChainEvent", "OccurrenceDateTime", "DateTimeString"}));
    in.despatchAdvice = delivery.text({"DespatchAdviceReferencedDocument", "IssuerAssignedID"});
    in.receivingAdvice = delivery.text({"ReceivingAdviceReferencedDocument", "IssuerAssignedID"});

    const Node settlement = transaction.child("ApplicableHeaderTradeSettlement");
    in.payment.creditorId = settlement.text({"CreditorReferenceID"});
    in.payment.reference = settlement.text({"PaymentReference"});
    in.taxCurrency = settlement.text({"TaxCurrencyCode"});
    // Has to be read before the tax totals further down, which are sorted by comparing their
    // currency with this one.
    in.currency = settlement.text({"InvoiceCurrencyCode"});
    in.payee = ciiParty(settlement.child("PayeeTradeParty"));
    // An invoice may repeat this element, for instance once per bank account. The first stated
    // code and its text are kept, each account is collected, and of cards and debited accounts the
    // last one stated remains.
    for (const Node &means : settlement.children("SpecifiedTradeSettlementPaymentMeans")) {
        if (in.payment.meansCode.empty()) {
            in.payment.meansCode = means.text({"TypeCode"});
            in.payment.meansText = means.text({"Information"});
        }
        if (const std::string card = means.text({"ApplicableTradeSettlementFinancialCard", "ID"}); !card.empty())
            in.payment.cardNumber = card;
        if (const std::string debited = means.text({"PayerPartyDebtorFinancialAccount", "IBANID"}); !debited.empty())
            in.payment.debitedAccount = debited;
        const Node account = means.child("PayeePartyCreditorFinancialAccount");
        if (account) {
            ReceivedAccount received;
            received.iban = account.text({"IBANID"});
            // An account outside the IBAN system is put in the same field, so `iban` may hold a
            // number that is not an IBAN.
            if (received.iban.empty())
                received.iban = account.text({"ProprietaryID"});
            received.name = account.text({"AccountName"});
            // The bank is a sibling of the account element, so it is read from the payment means.
            received.bic = means.text({"PayeeSpecifiedCreditorFinancialInstitution", "BICID"});
            in.payment.accounts.push_back(std::move(received));
        }
    }
    // One group per category and rate as stated in the document, not recomputed from the lines.
    for (const Node &tax : settlement.children("ApplicableTradeTax")) {
        ReceivedTaxGroup group;
        group.taxAmount = tax.amount({"CalculatedAmount"});
        group.taxableAmount = tax.amount({"BasisAmount"});
        group.category = tax.text({"CategoryCode"});
        group.rate = tax.amount({"RateApplicablePercent"});
        group.exemptionReason = tax.text({"ExemptionReason"});
        group.exemptionCode = tax.text({"ExemptionReasonCode"});
        // CII states the tax point inside the tax groups, while the result has one for the
        // document: the first group that states it decides, for the code and the date separately.
        if (in.taxPointCode.empty())
            in.taxPointCode = tax.text({"DueDateTypeCode"});
        if (in.taxPointDate.empty())
            in.taxPointDate = ciiDate(tax.at({"TaxPointDate", "DateString"}));
        in.taxGroups.push_back(std::move(group));
    }
    const Node period = settlement.child("BillingSpecifiedPeriod");
    in.periodStart = ciiDate(period.at({"StartDateTime", "DateTimeString"}));
    in.periodEnd = ciiDate(period.at({"EndDateTime", "DateTimeString"}));
    for (const Node &entry : settlement.children("SpecifiedTradeAllowanceCharge"))
        in.allowancesCharges.push_back(ciiAllowanceCharge(entry, false));
    // Several terms become one text, one per line: "Net 30" and "Late fee 5%" are joined by a line
    // break. The due date and the mandate come from the first terms that state them.
    for (const Node &terms : settlement.children("SpecifiedTradePaymentTerms")) {
        if (const std::string description = terms.text({"Description"}); !description.empty())
            in.payment.terms += (in.payment.terms.empty() ? "" : "\n") + description;
        if (in.dueDate.empty())
            in.dueDate = ciiDate(terms.at({"DueDateDateTime", "DateTimeString"}));
        if (in.payment.mandate.empty())
            in.payment.mandate = terms.text({"DirectDebitMandateID"});
    }
    const Node sums = settlement.child("SpecifiedTradeSettlementHeaderMonetarySummation");
    ReceivedTotals &t = in.totals;
    t.lineTotal = sums.amount({"LineTotalAmount"});
    t.chargeTotal = sums.amount({"ChargeTotalAmount"});
    t.allowanceTotal = sums.amount({"AllowanceTotalAmount"});
    t.taxExclusive = sums.amount({"TaxBasisTotalAmount"});
    // BT-110 is the one in the invoice's currency, BT-111 the other.
    for (const Node &tax : sums.children("TaxTotalAmount")) {
        // In an invoice in EUR, a total marked EUR is the tax total and one marked PLN the
        // accounting total. Without a currency it counts as the invoice's own.
        const std::string currency = tax.attribute("currencyID");
        if (currency.empty() || currency == in.currency)
            t.taxTotal = tax.amount();
        else
            t.taxTotalAccounting = tax.amount();
    }
    t.rounding = sums.amount({"RoundingAmount"});
    t.taxInclusive = sums.amount({"GrandTotalAmount"});
    t.prepaid = sums.amount({"TotalPrepaidAmount"});
    t.payable = sums.amount({"DuePayableAmount"});
    // The braces fill the entry by position: number first, then date.
    for (const Node &preceding : settlement.children("InvoiceReferencedDocument"))
        in.precedingInvoices.push_back({preceding.text({"IssuerAssignedID"}),
                                        ciiDate(preceding.at({"FormattedIssueDateTime", "DateTimeString"}))});
    in.accountingReference = settlement.text({"ReceivableSpecifiedTradeAccountingAccount", "ID"});
    return in;
}

// ---------------------------------------------------------------- UBL

ReceivedAddress ublAddress(const Node &address)
{
    ReceivedAddress result;
    // The three parts come from differently named elements but end up in one list, in the same
    // order as CII's lines.
    appendIfStated(result.lines, address.text({"StreetName"}));
    appendIfStated(result.lines, address.text({"AdditionalStreetName"}));
    appendIfStated(result.lines, address.text({"AddressLine", "Line"}));
    result.city = address.text({"CityName"});
    result.postcode = address.text({"PostalZone"});
    result.subdivision = address.text({"CountrySubentity"});
    result.country = address.text({"Country", "IdentificationCode"});
    return result;
}

ReceivedParty ublParty(const Node &party)
{
    ReceivedParty result;
    if (!party)
        return result;
    // Set once the element exists, as in ciiParty, even when it has no content.
    result.stated = true;
    const Node endpoint = party.child("EndpointID");
    result.electronicAddress = endpoint.text();
    result.electronicScheme = endpoint.attribute("schemeID");
    // Each identifier sits in a wrapper element of its own, hence the extra step to its ID.
    for (const Node &id : party.children("PartyIdentification"))
        appendIfStated(result.identifiers, withScheme(id.child("ID")));
    result.tradingName = party.text({"PartyName", "Name"});
    result.address = ublAddress(party.child("PostalAddress"));
    // The scheme's ID has to be VAT for the number to count as the VAT number; another scheme, or
    // a missing one, makes it the tax registration.
    for (const Node &scheme : party.children("PartyTaxScheme")) {
        const bool vat = scheme.text({"TaxScheme", "ID"}) == "VAT";
        (vat ? result.vatId : result.taxRegistration) = scheme.text({"CompanyID"});
    }
    const Node legal = party.child("PartyLegalEntity");
    // The legal name is the party's name, and PartyName the trading name, unless the legal one is
    // missing.
    result.name = legal.text({"RegistrationName"});
    result.legalId = withScheme(legal.child("CompanyID"));
    result.legalInformation = legal.text({"CompanyLegalForm"});
    // The payee and tax representative have a name only (BT-59, BT-62).
    if (result.name.empty()) {
        // Moved rather than copied: with the trading name cleared, the same name does not appear
        // in both fields.
        result.name = result.tradingName;
        result.tradingName.clear();
    }
    const Node contact = party.child("Contact");
    result.contactName = contact.text({"Name"});
    result.contactPhone = contact.text({"Telephone"});
    result.contactEmail = contact.text({"ElectronicMail"});
    return result;
}

ReceivedAllowanceCharge ublAllowanceCharge(const Node &entry)
{
    // Serves the document and its lines alike. An entry without a TaxCategory just leaves the
    // category and rate empty.
    ReceivedAllowanceCharge result;
    result.charge = indicator(entry.child("ChargeIndicator"));
    result.amount = entry.amount({"Amount"});
    result.baseAmount = entry.amount({"BaseAmount"});
    result.percentage = entry.amount({"MultiplierFactorNumeric"});
    result.reason = entry.text({"AllowanceChargeReason"});
    result.reasonCode = entry.text({"AllowanceChargeReasonCode"});
    const Node tax = entry.child("TaxCategory");
    result.taxCategory = tax.text({"ID"});
    result.taxRate = tax.amount({"Percent"});
    return result;
}

ReceivedLine ublLine(const Node &item, bool creditNote)
{
    ReceivedLine line;
    line.id = item.text({"ID"});
    line.note = item.text({"Note"});
    // The root decides the element's name. With the wrong flag the lookup would find nothing, and
    // both quantity and unit would be missing.
    const Node quantity = item.child(creditNote ? "CreditedQuantity" : "InvoicedQuantity");
    line.quantity = quantity.amount();
    line.unitCode = quantity.attribute("unitCode");
    line.netAmount = item.amount({"LineExtensionAmount"});
    line.accountingReference = item.text({"AccountingCost"});
    // UBL writes its dates as yyyy-mm-dd already, so they are taken over without conversion.
    const Node period = item.child("InvoicePeriod");
    line.periodStart = period.text({"StartDate"});
    line.periodEnd = period.text({"EndDate"});
    line.orderLineReference = item.text({"OrderLineReference", "LineID"});
    for (const Node &entry : item.children("AllowanceCharge"))
        line.allowancesCharges.push_back(ublAllowanceCharge(entry));
    const Node product = item.child("Item");
    line.description = product.text({"Description"});
    line.name = product.text({"Name"});
    line.buyerItemId = product.text({"BuyersItemIdentification", "ID"});
    line.sellerItemId = product.text({"SellersItemIdentification", "ID"});
    line.standardItemId = withScheme(product.at({"StandardItemIdentification", "ID"}));
    line.originCountry = product.text({"OriginCountry", "IdentificationCode"});
    for (const Node &classification : product.children("CommodityClassification")) {
        const Node code = classification.child("ItemClassificationCode");
        // The same bracketed form as for CII, so that classifications read alike from both
        // syntaxes.
        std::string text = code.text();
        if (const std::string list = code.attribute("listID"); !text.empty() && !list.empty())
            text += " [" + list + "]";
        appendIfStated(line.classifications, std::move(text));
    }
    for (const Node &property : product.children("AdditionalItemProperty"))
        line.attributes.emplace_back(property.text({"Name"}), property.text({"Value"}));
    // As in CII, type 130 marks the object the line refers to; other references are not kept.
    for (const Node &reference : item.children("DocumentReference")) {
        if (reference.text({"DocumentTypeCode"}) == "130")
            line.objectId = withScheme(reference.child("ID"));
    }
    // In UBL the tax category belongs to the item, not to the line around it.
    const Node tax = product.child("ClassifiedTaxCategory");
    line.taxCategory = tax.text({"ID"});
    line.taxRate = tax.amount({"Percent"});
    const Node price = item.child("Price");
    line.netPrice = price.amount({"PriceAmount"});
    line.priceBaseQuantity = price.amount({"BaseQuantity"});
    // UBL states the gross price as the base of an allowance on the price: a base of 10 and an
    // amount of 2 belong to a net price of 8. Without such an allowance both fields have no value.
    line.priceDiscount = price.amount({"AllowanceCharge", "Amount"});
    line.grossPrice = price.amount({"AllowanceCharge", "BaseAmount"});
    return line;
}

ReceivedInvoice readUbl(const Node &root, bool creditNote)
{
    // Most header terms are direct children of the root here, where CII groups them into sections.
    ReceivedInvoice in;
    in.syntax = ReceivedInvoice::Syntax::ubl;
    // Kept beside the type code, as it records which root element was used, whatever the code
    // says.
    in.creditNoteElement = creditNote;
    in.customization = root.text({"CustomizationID"});
    in.profile = root.text({"ProfileID"});
    in.number = root.text({"ID"});
    in.issueDate = root.text({"IssueDate"});
    // May be empty; the payment means below then supply the date.
    in.dueDate = root.text({"DueDate"});
    in.typeCode = root.text({creditNote ? "CreditNoteTypeCode" : "InvoiceTypeCode"});
    for (const Node &note : root.children("Note"))
        appendIfStated(in.notes, note.text());
    in.taxPointDate = root.text({"TaxPointDate"});
    // Needed before the tax totals are read, where it tells the two currencies apart.
    in.currency = root.text({"DocumentCurrencyCode"});
    in.taxCurrency = root.text({"TaxCurrencyCode"});
    in.accountingReference = root.text({"AccountingCost"});
    in.buyerReference = root.text({"BuyerReference"});
    const Node period = root.child("InvoicePeriod");
    in.periodStart = period.text({"StartDate"});
    in.periodEnd = period.text({"EndDate"});
    // UBL has the tax point's code in the invoice period, where CII has it in the tax groups.
    in.taxPointCode = period.text({"DescriptionCode"});
    in.orderReference = root.text({"OrderReference", "ID"});
    in.salesOrderReference = root.text({"OrderReference", "SalesOrderID"});
    // Each reference becomes an entry, filled by position with number and date.
    for (const Node &billing : root.children("BillingReference")) {
        const Node invoice = billing.child("InvoiceDocumentReference");
        in.precedingInvoices.push_back({invoice.text({"ID"}), invoice.text({"IssueDate"})});
    }
    in.despatchAdvice = root.text({"DespatchDocumentReference", "ID"});
    in.receivingAdvice = root.text({"ReceiptDocumentReference", "ID"});
    in.tenderReference = root.text({"OriginatorDocumentReference", "ID"});
    in.contractReference = root.text({"ContractDocumentReference", "ID"});
    in.projectReference = root.text({"ProjectReference", "ID"});
    for (const Node &reference : root.children("AdditionalDocumentReference")) {
        // The invoiced object shares this element with the supporting documents. It is taken out
        // here so that it does not show up as an attachment.
        if (reference.text({"DocumentTypeCode"}) == "130") {
            in.objectReference = withScheme(reference.child("ID"));
            continue;
        }
        const Node attached = reference.child("Attachment");
        const Node binary = attached.child("EmbeddedDocumentBinaryObject");
        // Without embedded data the entry still carries its id, description and external link.
        ReceivedAttachment attachment = binary ? attachmentFrom(binary) : ReceivedAttachment{};
        attachment.id = reference.text({"ID"});
        attachment.description = reference.text({"DocumentDescription"});
        attachment.uri = attached.text({"ExternalReference", "URI"});
        in.attachments.push_back(std::move(attachment));
    }
    // Seller and buyer are wrapped in a Party element, while payee and tax representative are
    // parties themselves, hence the different paths.
    in.seller = ublParty(root.at({"AccountingSupplierParty", "Party"}));
    in.buyer = ublParty(root.at({"AccountingCustomerParty", "Party"}));
    in.payee = ublParty(root.child("PayeeParty"));
    in.taxRepresentative = ublParty(root.child("TaxRepresentativeParty"));
    const Node delivery = root.child("Delivery");
    in.deliveryDate = delivery.text({"ActualDeliveryDate"});
    const Node location = delivery.child("DeliveryLocation");
    in.deliveryLocation = withScheme(location.child("ID"));
    in.deliveryAddress = ublAddress(location.child("Address"));
    in.deliveryName = delivery.text({"DeliveryParty", "PartyName", "Name"});
    for (const Node &means : root.children("PaymentMeans")) {
        // Code, text and payment reference come from the same element, the first that states a
        // code, so they belong together.
        if (in.payment.meansCode.empty()) {
            const Node code = means.child("PaymentMeansCode");
            in.payment.meansCode = code.text();
            in.payment.meansText = code.attribute("name");
            in.payment.reference = means.text({"PaymentID"});
        }
        // Applies when the root has no due date; the first payment means with a date supplies it.
        if (in.dueDate.empty())
            in.dueDate = means.text({"PaymentDueDate"});
        if (const std::string card = means.text({"CardAccount", "PrimaryAccountNumberID"}); !card.empty())
            in.payment.cardNumber = card;
        const Node mandate = means.child("PaymentMandate");
        // The test keeps payment means without a mandate from clearing one that was read earlier.
        if (mandate) {
            in.payment.mandate = mandate.text({"ID"});
            in.payment.debitedAccount = mandate.text({"PayerFinancialAccount", "ID"});
        }
        const Node account = means.child("PayeeFinancialAccount");
        if (account) {
            // Filled by position, in the order account number, name, bank: a change in the order
            // of ReceivedAccount's fields would mix them up without an error.
            in.payment.accounts.push_back(
                {account.text({"ID"}), account.text({"Name"}), account.text({"FinancialInstitutionBranch", "ID"})});
        }
    }
    // Joined line by line, as for CII.
    for (const Node &terms : root.children("PaymentTerms")) {
        if (const std::string note = terms.text({"Note"}); !note.empty())
            in.payment.terms += (in.payment.terms.empty() ? "" : "\n") + note;
    }
    for (const Node &entry : root.children("AllowanceCharge"))
        in.allowancesCharges.push_back(ublAllowanceCharge(entry));
    // A second TaxTotal states the tax in the accounting currency. The currency of the amount
    // decides between the two, and an amount without one counts as the invoice's own.
    for (const Node &total : root.children("TaxTotal")) {
        const Node amount = total.child("TaxAmount");
        const std::string currency = amount.attribute("currencyID");
        if (currency.empty() || currency == in.currency)
            in.totals.taxTotal = amount.amount();
        else
            in.totals.taxTotalAccounting = amount.amount();
        // Groups are gathered from each TaxTotal that has subtotals, in the order of the document.
        for (const Node &subtotal : total.children("TaxSubtotal")) {
            ReceivedTaxGroup group;
            group.taxableAmount = subtotal.amount({"TaxableAmount"});
            group.taxAmount = subtotal.amount({"TaxAmount"});
            const Node category = subtotal.child("TaxCategory");
            group.category = category.text({"ID"});
            group.rate = category.amount({"Percent"});
            group.exemptionCode = category.text({"TaxExemptionReasonCode"});
            group.exemptionReason = category.text({"TaxExemptionReason"});
            in.taxGroups.push_back(std::move(group));
        }
    }
    // The sums are copied as stated; one that is missing has no value and is not worked out from
    // the others.
    const Node sums = root.child("LegalMonetaryTotal");
    ReceivedTotals &t = in.totals;
    t.lineTotal = sums.amount({"LineExtensionAmount"});
    t.taxExclusive = sums.amount({"TaxExclusiveAmount"});
    t.taxInclusive = sums.amount({"TaxInclusiveAmount"});
    t.allowanceTotal = sums.amount({"AllowanceTotalAmount"});
    t.chargeTotal = sums.amount({"ChargeTotalAmount"});
    t.prepaid = sums.amount({"PrepaidAmount"});
    t.rounding = sums.amount({"PayableRoundingAmount"});
    t.payable = sums.amount({"PayableAmount"});
    // As with the quantity, the name of the line element follows the root.
    for (const Node &item : root.children(creditNote ? "CreditNoteLine" : "InvoiceLine"))
        in.lines.push_back(ublLine(item, creditNote));
    return in;
}

// Compared as whole strings, version number included, so another version of either syntax is
// turned away as notEInvoice.
constexpr std::string_view ciiNamespace = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
constexpr std::string_view ublInvoiceNamespace = "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
constexpr std::string_view ublCreditNoteNamespace = "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";

struct FreeContext
{
    // The function to free with is found at run time, so the deleter carries the library along.
    const LibXml2Reader *xml;
    void operator()(xmlParserCtxtPtr context) const { xml->xmlFreeParserCtxt(context); }
};
// The parser hands the finished tree over to its caller, and freeing the context does not free it;
// hence a second owner.
struct FreeDocument
{
    const LibXml2Reader *xml;
    void operator()(xmlDocPtr document) const { xml->xmlFreeDoc(document); }
};
} // namespace

EInvoiceReading readEInvoiceXml(std::string_view bytes)
{
    EInvoiceReading reading;
    // Returns the reading with its error set. Detail and line are filled in for the kinds that
    // have them, otherwise empty and 0.
    const auto fail = [&](EInvoiceReadError::Kind kind, std::string detail = {}, int line = 0) {
        reading.error = {kind, std::move(detail), line};
        return reading;
    };
    // Checked before anything is parsed. It also guards the cast to int at the parser call, so the
    // limit has to stay within the range of an int.
    if (bytes.size() > maxEInvoiceXmlBytes)
        return fail(EInvoiceReadError::Kind::tooLarge);
    const LibXml2Reader *xml = libXml2();
    if (!xml)
        return fail(EInvoiceReadError::Kind::unavailable);

    // The handler is the calling thread's: set for each read, on its thread.
    xml->xmlSetGenericErrorFunc(nullptr, ignoreGenericError);
    std::unique_ptr<xmlParserCtxt, FreeContext> context(xml->xmlNewParserCtxt(), FreeContext{xml});
    // The handler table is tested too, as its entries are read and replaced next.
    if (!context || !context->sax)
        return fail(EInvoiceReadError::Kind::unavailable);
    // Saves the library's handler before it is replaced below. In the other order
    // startElementWithinDepth would be saved as its own successor and call itself without end.
    ParseGuard guard{xml, context->sax->startElementNs};
    // The guard is a local of this function, so the callbacks may use it during the parse below
    // and not beyond.
    context->_private = &guard;
    // libxml2 calls this handler when it meets a DOCTYPE, before it reads the declarations inside.
    context->sax->internalSubset = refuseDoctype;
    context->sax->startElementNs = startElementWithinDepth;
    // No network, no entity substitution, no DTD loading, no messages on
    // the terminal: what went wrong is read back from the context.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    std::unique_ptr<xmlDoc, FreeDocument> document(
        xml->xmlCtxtReadMemory(context.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, options),
        FreeDocument{xml});
    // The guard's flags come before the test for well-formedness: a parse that was stopped looks
    // like broken XML and would be reported as notXml.
    if (guard.doctype)
        return fail(EInvoiceReadError::Kind::doctype);
    if (guard.tooDeep)
        return fail(EInvoiceReadError::Kind::tooDeep);
    // Both are asked, so a tree from a document with syntax errors is not read.
    if (!document || !context->wellFormed) {
        // Belongs to the context, so it is copied before the context goes. libxml2 ends its
        // messages with a line break, which trimmed() removes.
        const xmlError *error = xml->xmlCtxtGetLastError(context.get());
        return fail(EInvoiceReadError::Kind::notXml, error && error->message ? trimmed(error->message) : "",
                    error ? error->line : 0);
    }
    // Points into the tree, which `document` keeps alive until this function returns.
    const Node root = xml->xmlDocGetRootElement(document.get());
    const std::string uri = root.namespaceUri();
    // Name and namespace both have to match, as a plain "Invoice" could be the root of some other
    // format. If no pair fits, the root's name goes into the error as its detail.
    if (root.localName() == "CrossIndustryInvoice" && uri == ciiNamespace)
        reading.invoice = readCii(root);
    else if (root.localName() == "Invoice" && uri == ublInvoiceNamespace)
        reading.invoice = readUbl(root, false);
    else if (root.localName() == "CreditNote" && uri == ublCreditNoteNamespace)
        reading.invoice = readUbl(root, true);
    else
        return fail(EInvoiceReadError::Kind::notEInvoice, std::string(root.localName()));
    return reading;
}

} // namespace fennick
