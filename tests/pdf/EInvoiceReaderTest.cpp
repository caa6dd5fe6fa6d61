// Received e-invoices read back: the official examples against what XPath
// finds in the same files, Fennick's own e-invoices against the documents
// they were written from, and the files a reader must refuse.
#include "pdf/EInvoiceReader.h"
#include "HostileImages.h"
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/EInvoiceValidation.h"
#include "core/NumberText.h"
#include "core/Numbering.h"
#include "core/ReceivedInvoiceCheck.h"
#include "core/TaxBreakdown.h"
#include "pdf/CiiWriter.h"
#include "pdf/PdfComposer.h"
#include "pdf/PdfWriter.h"
#include "pdf/ReceivedFile.h"
#include "pdf/UblWriter.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace fennick;

namespace {
// Opened in binary so the parser gets the bytes exactly as stored, with no line-end translation. A
// path that cannot be opened raises nothing here: the result is an empty string, and only the
// caller's checks show it.
std::string readFile(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// XPath over the same bytes, the way a reviewer would look a value up.
class XPath
{
public:
    // The parse needs m_doc before the context can be built on it. XML_PARSE_NONET keeps libxml2
    // from fetching anything over the network, and "in.xml" only names the document in its
    // messages.
    explicit XPath(const std::string &bytes)
        : m_doc(xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "in.xml", nullptr, XML_PARSE_NONET)),
          m_context(xmlXPathNewContext(m_doc))
    {
        const std::pair<const char *, const char *> namespaces[] = {
            {"rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
            {"ram", "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
            {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
            {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
            {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"}};
        for (const auto &[prefix, uri] : namespaces)
            xmlXPathRegisterNs(m_context, BAD_CAST prefix, BAD_CAST uri);
    }
    // The context points into the document, so it goes first.
    ~XPath()
    {
        xmlXPathFreeContext(m_context);
        xmlFreeDoc(m_doc);
    }
    // Gives the trimmed text of each node the path selects. A path that cannot be evaluated, or
    // that yields a number or string instead of nodes, gives an empty list. A node without text
    // still adds an empty string, so the size of the list stays the number of nodes.
    std::vector<std::string> all(const std::string &path) const
    {
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST path.c_str(), m_context);
        std::vector<std::string> texts;
        if (result && result->nodesetval) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                xmlChar *content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
                std::string text(reinterpret_cast<const char *>(content));
                // xmlNodeGetContent hands over a fresh copy, which must go back through libxml2's
                // own xmlFree once the text is copied.
                xmlFree(content);
                const auto start = text.find_first_not_of(" \t\r\n");
                const auto end = text.find_last_not_of(" \t\r\n");
                // For "  381\n" start is 2 and end is 4, so substr(2, 3) leaves "381". White space
                // alone has no start and becomes an empty string.
                texts.push_back(start == std::string::npos ? "" : text.substr(start, end - start + 1));
            }
        }
        xmlXPathFreeObject(result);
        return texts;
    }
    // A missing element and an empty one both come back as an empty string, so a term the file
    // leaves out, such as the due date, is expected to be empty in the reading too.
    std::string one(const std::string &path) const
    {
        const auto texts = all(path);
        return texts.empty() ? std::string() : texts.front();
    }

private:
    // Members are initialised in declaration order, so m_doc has to stay above m_context, whose
    // initialiser uses it.
    xmlDocPtr m_doc;
    xmlXPathContextPtr m_context;
};

// Where each syntax keeps the terms the table compares.
struct TermPaths
{
    // The two tax paths are paired by index, so they must select the same groups in the same
    // order. The lines path selects whole elements, since only their number is compared.
    std::string seller, buyer, number, issueDate, dueDate, lines, taxableAmounts, taxAmounts, payable;
};
// Filled by position, and as every member is a string, two swapped entries would still compile.
// The tax paths go through ApplicableHeaderTradeSettlement because invoice lines carry an
// ApplicableTradeTax of their own, which would otherwise be counted as a group.
const TermPaths ciiPaths{"//ram:SellerTradeParty/ram:Name",
                         "//ram:BuyerTradeParty/ram:Name",
                         "/rsm:CrossIndustryInvoice/rsm:ExchangedDocument/ram:ID",
                         "/rsm:CrossIndustryInvoice/rsm:ExchangedDocument/ram:IssueDateTime/udt:DateTimeString",
                         "//ram:SpecifiedTradePaymentTerms/ram:DueDateDateTime/udt:DateTimeString",
                         "//ram:IncludedSupplyChainTradeLineItem",
                         "//ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax/ram:BasisAmount",
                         "//ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax/ram:CalculatedAmount",
                         "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/ram:DuePayableAmount"};
const TermPaths ublPaths{"/*/cac:AccountingSupplierParty/cac:Party/cac:PartyLegalEntity/cbc:RegistrationName",
                         "/*/cac:AccountingCustomerParty/cac:Party/cac:PartyLegalEntity/cbc:RegistrationName",
                         "/*/cbc:ID",
                         "/*/cbc:IssueDate",
                         "/*/cbc:DueDate | /*/cac:PaymentMeans/cbc:PaymentDueDate",
                         "/*/cac:InvoiceLine | /*/cac:CreditNoteLine",
                         "/*/cac:TaxTotal/cac:TaxSubtotal/cbc:TaxableAmount",
                         "/*/cac:TaxTotal/cac:TaxSubtotal/cbc:TaxAmount",
                         "/*/cac:LegalMonetaryTotal/cbc:PayableAmount"};

// Brings CII's compact dates to the form UBL uses: "20250310" becomes "2025-03-10". Text of
// another length passes unchanged, so a UBL date keeps its hyphens and a missing date stays empty.
std::string isoDate(const std::string &text)
{
    return text.size() == 8 ? text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2) : text;
}

// One line per finding, with an empty place where a stated or computed figure is absent. Comparing
// the result with "" therefore demands no findings and prints them all when there are some.
std::string findingsText(const std::vector<CheckFinding> &findings)
{
    std::string text;
    for (const CheckFinding &f : findings)
        text += f.rule + " " + f.term + " " + f.code + " " + (f.stated ? f.stated->toString() : "") + " / " +
                (f.computed ? f.computed->toString() : "") + "\n";
    return text;
}

const std::filesystem::path examples = std::filesystem::path(FENNICK_EINVOICE_EXAMPLES);

// Built on first use and kept until the program ends, so the reference stays valid and all
// documents here are dated from the same moment.
const FixedClock &pinnedClock()
{
    static const FixedClock fixed(test::pinnedNow());
    return fixed;
}

// The valid base document that the tests copy and vary. A case that changes items by index relies
// on the three lines set below and on their order.
InvoiceDocument ownInvoice()
{
    InvoiceDocument d = makeDocument({.invoiceNumber = "RE-2025-0107",
                                      .currency = "EUR",
                                      .businessName = "Lindenhof Grafik GmbH",
                                      .businessEmail = "rechnung@lindenhof.example",
                                      .businessPhone = "+49 30 5550 1234",
                                      .businessAddress = "Kastanienallee 12",
                                      .clientName = "Bezirksamt Mitte von Berlin",
                                      .clientEmail = "rechnungseingang@ba-mitte.example",
                                      .clientAddress = "Karl-Marx-Allee 31",
                                      .iban = "DE89370400440532013000",
                                      .bic = "COBADEFFXXX",
                                      .taxRate = 19},
                                     pinnedClock());
    d.eInvoice = true;
    d.businessCountry = "DE";
    d.businessPostcode = "10435";
    d.businessCity = "Berlin";
    d.businessVatId = "DE123456789";
    d.clientCountry = "DE";
    d.clientPostcode = "10178";
    d.clientCity = "Berlin";
    d.clientVatId = "DE987654321";
    d.buyerReference = "04011000-12345-34";
    d.deliveryDate = "2025-03-10";
    d.clientEndpointScheme = "0088";
    d.clientEndpointId = "4000002000004";
    d.businessEndpointScheme = "0088";
    d.businessEndpointId = "4000001000005";
    // The lines come to 1062.50, 270.00 and 59.97, together 1392.47. Tax at 19 percent is
    // 264.5693, so the cents have to be rounded: 264.57, and 1657.04 to pay.
    d.items = {{"Layout", 12.5, 85, std::nullopt, 0, "h"}, {"Print run", 200, 1.35}, {"Proofs", 3, 19.99}};
    return d;
}

// Goes through rounded text so that the binary noise of a double never reaches the comparison:
// 264.5693 becomes "264.57" and then an exact Decimal. The parse result is dereferenced unchecked,
// so the amount must be an ordinary finite number.
Decimal cents(double amount)
{
    return *Decimal::parse(fixedHalfUp(amount, 2));
}
} // namespace

TEST(ReceivedEInvoice, EveryOfficialExampleReadsAsItsXmlStatesAndChecksClean)
{
    int files = 0;
    for (const auto &[folder, paths] : {std::pair{"cii", &ciiPaths}, std::pair{"ubl", &ublPaths}}) {
        // The folder is read as it stands, so an example added to it is tested without a change
        // here. The order of the files is unspecified, hence the trace with the file name.
        for (const auto &entry : std::filesystem::directory_iterator(examples / folder)) {
            ++files;
            SCOPED_TRACE(entry.path().filename().string());
            const std::string bytes = readFile(entry.path());
            const EInvoiceReading reading = readEInvoiceXml(bytes);
            // Stops the test before the reading is dereferenced.
            ASSERT_TRUE(reading.invoice) << reading.error.detail;
            const ReceivedInvoice &in = *reading.invoice;
            const XPath xpath(bytes);
            EXPECT_EQ(in.seller.name, xpath.one(paths->seller));
            EXPECT_EQ(in.buyer.name, xpath.one(paths->buyer));
            EXPECT_EQ(in.number, xpath.one(paths->number));
            EXPECT_EQ(in.issueDate, isoDate(xpath.one(paths->issueDate)));
            EXPECT_EQ(in.dueDate, isoDate(xpath.one(paths->dueDate)));
            EXPECT_EQ(in.lines.size(), xpath.all(paths->lines).size());
            const auto taxable = xpath.all(paths->taxableAmounts);
            const auto tax = xpath.all(paths->taxAmounts);
            // Guards the indexing below, where the reader's groups are matched one by one with the
            // amounts from XPath.
            ASSERT_EQ(in.taxGroups.size(), taxable.size());
            for (std::size_t i = 0; i < taxable.size(); ++i) {
                EXPECT_EQ(in.taxGroups[i].taxableAmount, Decimal::parse(taxable[i])) << i;
                EXPECT_EQ(in.taxGroups[i].taxAmount, Decimal::parse(tax[i])) << i;
            }
            EXPECT_EQ(in.totals.payable, Decimal::parse(xpath.one(paths->payable)));
            // The examples are consistent in themselves, so a finding here points to a misread
            // figure or to a check that is too strict.
            EXPECT_EQ(findingsText(checkReceivedInvoice(in)), "");
        }
    }
    // With empty folders the loops would run no check at all and the test would pass.
    EXPECT_GT(files, 0) << "no examples in " << examples;
}

TEST(ReceivedEInvoice, HostileOrBrokenXmlIsRefusedWithItsReason)
{
    const std::string cii = "<rsm:CrossIndustryInvoice "
                            "xmlns:rsm=\"urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100\">";
    // The 200 elements are never closed, so the text is not well-formed either. Expecting tooDeep
    // means the depth limit has to be reported ahead of the missing end tags.
    std::string deep = cii;
    for (int i = 0; i < 200; ++i)
        deep += "<a>";
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
    for (int i = 1; i < 10; ++i)
        laughs += "<!ENTITY lol" + std::to_string(i) + " \"" + std::string(10, '&') + "\">";
    laughs += "]><lolz>&lol9;</lolz>";
    using Kind = EInvoiceReadError::Kind;
    // An empty detail means that the reader's detail is not compared for that case. The 100 MB of
    // spaces must be refused for its size, not for being no XML.
    const struct
    {
        const char *name;
        std::string bytes;
        Kind kind;
        std::string detail;
    } cases[] = {
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + cii +
             "&x;</rsm:CrossIndustryInvoice>",
         Kind::doctype, ""},
        {"entity expansion", laughs, Kind::doctype, ""},
        {"nesting", deep, Kind::tooDeep, ""},
        {"100 MB", std::string(100 * 1024 * 1024, ' '), Kind::tooLarge, ""},
        {"not well-formed", "<Invoice>\n<ID>1</ID>\n</Invoic>", Kind::notXml, ""},
        {"another kind of XML", "<html xmlns=\"http://www.w3.org/1999/xhtml\"/>", Kind::notEInvoice, "html"},
        {"UBL's element in no namespace", "<Invoice><ID>1</ID></Invoice>", Kind::notEInvoice, "Invoice"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const EInvoiceReading reading = readEInvoiceXml(c.bytes);
        // An assertion that ends the test, so the cases after a wrongly accepted one are not run.
        ASSERT_FALSE(reading.invoice);
        EXPECT_EQ(reading.error.kind, c.kind);
        if (!c.detail.empty())
            EXPECT_EQ(reading.error.detail, c.detail);
    }
    // The wrong end tag stands on the third line, and the reader has to pass on both that line and
    // the parser's own wording about mismatched tags.
    const EInvoiceReading broken = readEInvoiceXml("<Invoice>\n<ID>1</ID>\n</Invoic>");
    EXPECT_EQ(broken.error.line, 3);
    EXPECT_NE(broken.error.detail.find("mismatch"), std::string::npos) << broken.error.detail;
}

// Each document written in every syntax and profile Fennick has, read back:
// the figures are those the document was written from, and they add up.
TEST(ReceivedEInvoice, FennicksOwnEInvoicesReadBackIntoTheirFigures)
{
    // Three rates in one document: 1122.47 at 19 percent, 270.00 at 7 and 10.00 at 0, which give
    // taxes of 213.27, 18.90 and 0.
    InvoiceDocument several = ownInvoice();
    several.items[1].taxRate = 7;
    several.items.push_back({"Export note", 1, 10, 0});
    // A zero rate alone does not say why no tax is due. The e-invoice standard wants a category,
    // and for an exempt one also a reason.
    several.zeroRateCategory = ZeroRateCategory::exempt;
    several.exemptionReason = "Steuerfreie Leistung nach \u00a7 4 Nr. 14 UStG";
    // Discounts on both levels: 10 percent off the first line leaves 956.25, and 7.5 percent of
    // the new sum of 1286.22 is 96.4665, so this case also exercises rounding.
    InvoiceDocument discounted = ownInvoice();
    discounted.discountRate = 7.5;
    discounted.items[0].discountRate = 10;
    const InvoiceDocument credit = creditNoteFrom(normalisedCopy(ownInvoice(), pinnedClock()), "GS-1", pinnedClock());
    for (const auto &[name, document] : {std::pair{"one rate", ownInvoice()}, std::pair{"several rates", several},
                                         std::pair{"discounts", discounted}, std::pair{"credit note", credit}}) {
        for (const EInvoiceProfile profile : {EInvoiceProfile::facturX, EInvoiceProfile::xrechnung}) {
            InvoiceDocument d = document;
            d.eInvoiceProfile = profile;
            // Checked before anything is written, so an invalid test document fails with its own
            // message and not as a puzzling reading later.
            if (const auto issue = validateDocument(d))
                FAIL() << name << ": " << issue->message;
            // The breakdown and both writers work from this one copy. Comparing with the document
            // before normalising could show differences that the reader did not cause.
            const InvoiceDocument copy = normalisedCopy(d, pinnedClock());
            const TaxBreakdown breakdown = taxBreakdown(copy);
            for (const auto &[syntax, xml] : {std::pair{"CII", writeCii(copy)}, std::pair{"UBL", writeUbl(copy)}}) {
                SCOPED_TRACE(std::string(name) + ", " + syntax +
                             (profile == EInvoiceProfile::xrechnung ? ", XRechnung" : ""));
                const EInvoiceReading reading = readEInvoiceXml(xml);
                ASSERT_TRUE(reading.invoice);
                const ReceivedInvoice &in = *reading.invoice;
                EXPECT_EQ(in.number, copy.invoiceNumber);
                EXPECT_EQ(in.issueDate, copy.issueDate);
                EXPECT_EQ(in.isCreditNote(), isCreditNote(copy));
                EXPECT_EQ(in.seller.name, copy.businessName);
                EXPECT_EQ(in.buyer.name, copy.clientName);
                EXPECT_EQ(in.seller.vatId, copy.businessVatId);
                ASSERT_EQ(in.lines.size(), copy.items.size());
                for (std::size_t i = 0; i < copy.items.size(); ++i) {
                    EXPECT_EQ(in.lines[i].name, copy.items[i].description);
                    // Compared as doubles without a tolerance: a quantity such as 12.5 has to
                    // survive being written as text and parsed again.
                    EXPECT_EQ(in.lines[i].quantity->toDouble(), copy.items[i].qty);
                }
                // The groups are compared by index, so the writers and the reader must keep the
                // order of the breakdown.
                ASSERT_EQ(in.taxGroups.size(), breakdown.groups.size());
                for (std::size_t i = 0; i < breakdown.groups.size(); ++i) {
                    EXPECT_EQ(in.taxGroups[i].taxableAmount, cents(breakdown.groups[i].base));
                    EXPECT_EQ(in.taxGroups[i].taxAmount, cents(breakdown.groups[i].tax));
                }
                // The tax-exclusive total is the sum after the document's discount, which is why
                // the discount is taken off the subtotal here.
                EXPECT_EQ(in.totals.taxExclusive, cents(breakdown.totals.subtotal - breakdown.totals.discount));
                EXPECT_EQ(in.totals.payable, cents(breakdown.totals.total));
                ASSERT_EQ(in.payment.accounts.size(), 1u);
                EXPECT_EQ(in.payment.accounts[0].iban, copy.iban);
                EXPECT_EQ(findingsText(checkReceivedInvoice(in)), "");
            }
        }
    }
}

// The Factur-X PDF Fennick exports, and an official example wrapped into a
// PDF/A-3 here, open as their XML does; a PDF without an e-invoice, a
// damaged one and XML of another kind say so.
TEST(ReceivedEInvoice, HybridPdfsOpenAsTheirXml)
{
    const InvoiceDocument own = normalisedCopy(ownInvoice(), pinnedClock());
    // The pages come from Fennick's own invoice but the attached XML from the example. The figures
    // read from this PDF can match only if they are taken from the attachment and not from the
    // page.
    const std::string example = readFile(examples / "cii" / "CII_example1.xml");
    const ComposedPages pages = layOutDocument(own, test::testFonts());
    // The writer gets this by pointer, so it has to live until write returns.
    const PdfArchive archive{example};
    const std::string wrapped =
        PdfWriter(pages.pageWidth, pages.pageHeight, 6).write(pages.pages, pages.images, PdfInfo{}, &archive);
    for (const auto &[pdf, xml] :
         {std::pair{compose(own, test::testFonts(), pinnedClock()), writeCii(own)}, std::pair{wrapped, example}}) {
        const ReceivedFile fromPdf = readReceivedFile(pdf);
        ASSERT_TRUE(fromPdf.invoice) << static_cast<int>(fromPdf.problem) << " " << fromPdf.detail;
        // The bare XML goes through the same entry point as the PDF, which must tell the two apart
        // by their bytes, as no file name is passed.
        const ReceivedFile fromXml = readReceivedFile(xml);
        ASSERT_TRUE(fromXml.invoice);
        EXPECT_EQ(fromPdf.source, ReceivedFile::Source::pdf);
        EXPECT_EQ(fromPdf.xmlName, "factur-x.xml");
        EXPECT_EQ(fromPdf.invoice->number, fromXml.invoice->number);
        EXPECT_EQ(fromPdf.invoice->totals.payable, fromXml.invoice->totals.payable);
        EXPECT_EQ(fromPdf.invoice->lines.size(), fromXml.invoice->lines.size());
        EXPECT_EQ(fromPdf.findings.size(), fromXml.findings.size());
        // Calling back() on an empty list is undefined, so this has to end the test first.
        ASSERT_FALSE(fromPdf.attachments.empty());
        // The attachment must come out byte for byte as it went in.
        EXPECT_EQ(fromPdf.attachments.back().content, xml);
    }

    InvoiceDocument plain = own;
    plain.eInvoice = false;
    std::string damaged = compose(plain, test::testFonts(), pinnedClock());
    // A PDF keeps its cross-reference data and trailer at the end, so the first third still starts
    // like a PDF but has lost the way to its objects.
    damaged.resize(damaged.size() / 3);
    // Each case pins one reason for refusal. The 41 MB of "x" is neither PDF nor XML, yet must be
    // reported as too large, and an unreadable factur-x.xml must not be passed off as a PDF
    // without an e-invoice.
    const struct
    {
        const char *name;
        std::string bytes;
        ReceivedFileProblem problem;
    } refused[] = {
        {"a PDF without an e-invoice", compose(plain, test::testFonts(), pinnedClock()),
         ReceivedFileProblem::pdfWithoutEInvoice},
        {"a cut PDF", damaged, ReceivedFileProblem::pdfDamaged},
        {"not a PDF either", "%PDF-1.7\nnothing here", ReceivedFileProblem::pdfDamaged},
        {"41 MB", std::string(41 * 1024 * 1024, 'x'), ReceivedFileProblem::tooLarge},
        {"factur-x.xml inflating to 100 MB", test::hostile::pdfWithInflatingAttachment(100 << 20),
         ReceivedFileProblem::attachmentUnreadable},
        {"factur-x.xml behind a filter not read", test::hostile::pdfWithAttachment("factur-x.xml", "xyz", "LZWDecode"),
         ReceivedFileProblem::attachmentUnreadable},
        {"a photo attached", test::hostile::pdfWithAttachment("photo.jpg", "\xFF\xD8", ""),
         ReceivedFileProblem::pdfWithoutEInvoice},
    };
    // ZUGFeRD 2.0's name, stored without a filter, in any case.
    const ReceivedFile zugferd = readReceivedFile(test::hostile::pdfWithAttachment("ZUGFeRD-invoice.xml", example, ""));
    ASSERT_TRUE(zugferd.invoice) << static_cast<int>(zugferd.problem);
    // The name is reported in the spelling the PDF stores.
    EXPECT_EQ(zugferd.xmlName, "ZUGFeRD-invoice.xml");
    for (const auto &c : refused) {
        SCOPED_TRACE(c.name);
        const ReceivedFile file = readReceivedFile(c.bytes);
        // Not an ending assertion, so the remaining cases still run after a failure.
        EXPECT_FALSE(file.invoice);
        EXPECT_EQ(file.problem, c.problem) << file.detail;
    }
}
