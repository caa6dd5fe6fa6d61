// The official rules on the e-invoices of a table of documents: every
// Factur-X PDF through the EN 16931 rules, every XRechnung through the
// XRechnung 3.0 rules and every UBL document through the Peppol BIS 3.0 rules,
// one `validate` call per profile over all of them (../shared/einvoice, read
// its README), with PDFBox Preflight on each PDF, the page read back against
// the XML it carries, and each UBL document's elements against the order of
// the Peppol syntax.
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/EInvoiceValidation.h"
#include "core/ElectronicAddress.h"
#include "core/Logo.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "core/ReceivedInvoiceCheck.h"
#include "core/Validation.h"
#include "pdf/CiiWriter.h"
#include "pdf/EInvoiceReader.h"
#include "pdf/PdfComposer.h"
#include "pdf/UblWriter.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <map>
#include <set>
#include <sstream>

using namespace fennick;

namespace {
// The clock is built on the first call and shared from then on, so numbering, normalising and
// composing in these tests see the same moment, and results do not depend on the day the tests
// run.
const FixedClock &pinnedClock()
{
    static const FixedClock fixed(test::pinnedNow());
    return fixed;
}

// A path fixed at compile time. The code below expects `validate`, `peppol-structure` and
// `examples` directly under it.
const std::filesystem::path rules = FENNICK_EINVOICE_RULES;

// Reads a file of the test data folder as raw bytes. The folder comes from the environment at the
// moment of the call, so the variable has to be set before a logo case runs.
std::string testData(const char *name)
{
    return test::readFileBytes(std::filesystem::path(std::getenv("FENNICK_TEST_DATA")) / name);
}

// A German seller invoicing a German public buyer, with everything both
// profiles ask for.
InvoiceDocument baseInvoice()
{
    // Each call builds a fresh document, so a case may change it freely without touching the next
    // one. The fields given to makeDocument come first; the structured address and tax fields are
    // set on its result.
    InvoiceDocument d = makeDocument({.invoiceNumber = "RE-2025-0107",
                                      .reference = "PO-4471",
                                      .currency = "EUR",
                                      .businessName = "Lindenhof Grafik GmbH",
                                      .businessEmail = "rechnung@lindenhof.example",
                                      .businessPhone = "+49 30 5550 1234",
                                      .businessAddress = "Kastanienallee 12",
                                      .clientName = "Bezirksamt Mitte von Berlin",
                                      .clientEmail = "rechnungseingang@ba-mitte.example",
                                      .clientAddress = "Karl-Marx-Allee 31",
                                      .notes = "Vielen Dank.",
                                      .paymentInstructions = "Zahlbar innerhalb von 14 Tagen.",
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
    // XRechnung demands a buyer reference (rule BR-DE-15); for a German public buyer it is the
    // Leitweg-ID. Without it the cases could not pass as XRechnung.
    d.buyerReference = "04011000-12345-34";
    d.deliveryDate = "2025-03-10";
    // The positions are description, quantity, price, tax rate, discount and unit. The first row
    // passes `std::nullopt` to reach the later fields without a tax rate of its own. Before tax
    // the rows come to 12.5 × 85 = 1062.50, 200 × 1.35 = 270.00 and 3 × 19.99 = 59.97, together
    // 1392.47.
    d.items = {{"Layout", 12.5, 85, std::nullopt, 0, "h"}, {"Print run", 200, 1.35}, {"Proofs", 3, 19.99}};
    return d;
}

// Moves the buyer to France and leaves the seller alone. A case that wants another country calls
// this first and then overwrites the fields, as usd-from-germany does.
void abroad(InvoiceDocument &d)
{
    d.clientName = "Acme SARL";
    d.clientCountry = "FR";
    d.clientPostcode = "75002";
    d.clientCity = "Paris";
    d.clientVatId = "FR12345678901";
}

// One row of the table: a change made to a fresh baseInvoice().
struct Case
{
    // Becomes part of file names that stand in single quotes on a shell command line, so it has to
    // be unique and free of quotes, slashes and spaces. Some names are also looked up literally:
    // one-rate, german-page and the six that the credit note test picks.
    const char *name;
    std::function<void(InvoiceDocument &)> change;
};

// The table is shared by the tests that write documents, so a row added here goes through
// Factur-X, both forms of XRechnung and Peppol. The credit note test takes just the rows it names.
const std::vector<Case> &cases()
{
    static const std::vector<Case> table = {
        {"one-rate", [](InvoiceDocument &) {}},
        {"several-rates",
         [](InvoiceDocument &d) {
             // Leaves rows at 7 and 0 percent beside two without a rate of their own, while the
             // document's rate stays 19. The row at 0 is why a category and a reason are given as
             // well.
             d.items[1].taxRate = 7;
             d.items.push_back({"Book", 2, 34.9, 7});
             d.items.push_back({"Export note", 1, 10, 0});
             d.exemptionReason = "Steuerfreie Leistung nach \u00a7 4 Nr. 14 UStG";
             d.zeroRateCategory = ZeroRateCategory::exempt;
         }},
        {"exempt-with-reason",
         [](InvoiceDocument &d) {
             d.items[2].taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::exempt;
             d.exemptionReason = "Steuerfreie Leistung nach \u00a7 4 Nr. 21 UStG";
         }},
        {"small-business",
         [](InvoiceDocument &d) {
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::exempt;
             d.exemptionReason = "Kein Ausweis von Umsatzsteuer, da Kleinunternehmer gem\u00e4\u00df \u00a7 19 UStG";
             // With the VAT identifier gone the seller is identified by tax number and
             // registration instead. It also leaves the seller without a default Peppol address,
             // which withPeppolAddresses then fills in.
             d.businessVatId.clear();
             d.businessTaxId = "13/345/67890";
             d.businessRegistrationId = "HRB 12345 B";
         }},
        {"reverse-charge",
         [](InvoiceDocument &d) {
             abroad(d);
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::reverseCharge;
         }},
        {"intra-community",
         [](InvoiceDocument &d) {
             abroad(d);
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::intraCommunity;
         }},
        {"discounts",
         [](InvoiceDocument &d) {
             // A document discount on top of row discounts and over two tax rates. The rows come
             // to 956.25, 180.90 and 59.97, together 1197.12, and 7.5 percent of that is 89.784,
             // so the amount must be rounded and still agree with the tax of both rates.
             d.discountRate = 7.5;
             d.items[0].discountRate = 10;
             d.items[1].discountRate = 33;
             d.items[1].taxRate = 7;
         }},
        {"units",
         [](InvoiceDocument &d) {
             // A mix of words, abbreviations, a symbol and values already written as codes, such
             // as KGM, so that the unit of each row has to end up as a code the rules accept.
             const char *units[] = {"h", "day", "pcs", "Stk.", "kg", "m\u00b2", "l", "month", "KGM", "XBX", "LS"};
             d.items.clear();
             for (const char *unit : units)
                 d.items.push_back({std::string("Row in ") + unit, 2, 12.5, std::nullopt, 0, unit});
         }},
        {"50-rows",
         [](InvoiceDocument &d) {
             d.discountRate = 3;
             d.items.clear();
             // Many small amounts in which rounding differences could add up. Quantities cycle
             // through 1.5, 1.75, 2 and 2.25, and prices run from 0.33 to 57.66. Every fifth row
             // is taxed at 7 percent and every seventh has a discount; rows 1 and 36 have both.
             for (int i = 0; i < 50; ++i) {
                 LineItem row{"Row " + std::to_string(i + 1), 1.5 + i % 4 * 0.25,
                              std::round((0.33 + i * 1.17) * 100) / 100};
                 row.unit = i % 3 == 0 ? "h" : i % 3 == 1 ? "day" : "pcs";
                 if (i % 5 == 0)
                     row.taxRate = 7;
                 if (i % 7 == 0)
                     row.discountRate = 12.5;
                 d.items.push_back(row);
             }
         }},
        {"non-latin",
         [](InvoiceDocument &d) {
             // Besides the letters, the `&` and the angle brackets matter: they are markup in XML,
             // so the writers have to escape them or the file does not parse.
             d.businessName = "\u6771\u4eac\u30c7\u30b6\u30a4\u30f3 & \u0394\u03ad\u03bb\u03c4\u03b1 <GmbH>";
             d.clientName =
                 "\u0634\u0631\u0643\u0629 \u0627\u0644\u0646\u0648\u0631 / \u041e\u041e\u041e \u0410\u0437\u0431\u0443\u043a\u0430";
             d.items[0].description =
                 "\u30ed\u30b4\u5236\u4f5c \u0928\u092e\u0938\u094d\u0924\u0947 \ud55c\uad6d\uc5b4 \u0e44\u0e17\u0e22";
             d.notes =
                 "\u0394\u03b5\u03bd \u03c5\u03c0\u03ac\u03c1\u03c7\u03b5\u03b9 \u03ba\u03c1\u03c5\u03c6\u03ae \u03c7\u03c1\u03ad\u03c9\u03c3\u03b7.";
         }},
        {"german-page",
         [](InvoiceDocument &d) {
             d.documentLanguage = "de";
             // A set format locale makes the totals loop of the Factur-X test skip this case, as
             // printedAmount knows the fixed formats only. Its labels are checked separately at
             // the end of that test.
             d.formatLocale = "de-DE";
             // A service period takes the place of the single delivery date; the page is later
             // searched for the label of that period.
             d.deliveryDate.clear();
             d.servicePeriodStart = "2025-02-01";
             d.servicePeriodEnd = "2025-02-28";
         }},
        {"jpy",
         [](InvoiceDocument &d) {
             d.currency = "JPY";
             d.taxRate = 10;
             // Yen have no decimals. The rows come to 4500 + 2331 = 6831, and 10 percent of that
             // is 683.1, so the tax must be rounded to a whole yen.
             d.items = {{"Session", 3, 1500}, {"Print", 7, 333}};
         }},
        {"kwd",
         [](InvoiceDocument &d) {
             d.currency = "KWD";
             // The dinar has three decimals and the second price has four. 4 × 2.0075 is 8.03, so
             // rounding the price to 2.008 before multiplying would give 8.032 instead.
             d.items = {{"Stamp", 1, 1.235}, {"Stamp", 4, 2.0075}};
         }},
        {"usd-from-germany",
         [](InvoiceDocument &d) {
             abroad(d);
             // These lines must follow abroad(), which sets the French values they replace. With
             // the VAT identifier cleared the buyer needs an explicit Peppol address, as the
             // seller does in small-business.
             d.clientCountry = "US";
             d.clientVatId.clear();
             d.clientPostcode = "10001";
             d.clientCity = "New York";
             d.currency = "USD";
         }},
        {"logo-rgb-jpeg", [](InvoiceDocument &d) { d.logo = encodeBase64(testData("logo-40x20.jpg")); }},
        {"logo-gray-jpeg", [](InvoiceDocument &d) { d.logo = encodeBase64(testData("logo-gray.jpg")); }},
        {"logo-cmyk-jpeg", [](InvoiceDocument &d) { d.logo = encodeBase64(testData("logo-cmyk.jpg")); }},
        {"logo-rgba-png", [](InvoiceDocument &d) { d.logo = encodeBase64(test::makePng(40, 20, 0x3366CC80)); }},
        {"largest-amounts",
         [](InvoiceDocument &d) {
             // The first row takes both limits at once, and the second adds 1,200,000,000 at
             // another rate, so that the sums run over very large figures in two tax groups.
             d.items = {{"Plant", maxQuantity, maxRate}, {"Turbine", 2, 600000000, 7}};
         }},
    };
    return table;
}

// "name.pdf: BR-CO-10 (fatal) ..." lines of the rules that must never fail.
std::string fatalOrErrorLines(const std::string &output)
{
    std::istringstream lines(output);
    std::string line, found;
    while (std::getline(lines, line)) {
        // The spaces and brackets are part of the match, so a message that merely mentions an
        // error does not count. Lines of a lower severity are dropped; an empty result means that
        // no fatal or error line was found.
        if (line.find(" (fatal) ") != std::string::npos || line.find(" (error) ") != std::string::npos)
            found += line + '\n';
    }
    return found;
}

// An XML amount as the page's fixed formats print it.
std::string printedAmount(const std::string &xmlText)
{
    const std::size_t point = xmlText.find('.');
    // The decimals come from the text itself and not from the currency: "1801.78" has its point at
    // 4 and a length of 7, so 7 - 4 - 1 = 2, while "6831" has no point and gets 0.
    const int decimals = point == std::string::npos ? 0 : int(xmlText.size() - point - 1);
    return formatAmount(std::stod(xmlText), decimals);
}

// Collects the texts of an element in document order by plain search, without a parser. It matches
// the opening tag without attributes, so an element that carries a currencyID is not found. The
// text ends at the next `<` and entities stay escaped, which is enough for amounts, codes and
// plain numbers.
std::vector<std::string> allOf(const std::string &xml, const std::string &element)
{
    std::vector<std::string> found;
    const std::string open = "<ram:" + element + ">";
    for (std::size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const std::size_t from = at + open.size();
        found.push_back(xml.substr(from, xml.find('<', from) - from));
    }
    return found;
}

// Shared ground of the tests: a folder of their own for the files they write and the check that
// the rules are there at all.
class EInvoiceRules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Without the rules the tests are skipped, not failed. A skip in SetUp also keeps the test
        // body from running, so the bodies may rely on the validator and on m_folder.
        if (!std::filesystem::exists(rules / "validate"))
            GTEST_SKIP() << rules << " is not there";
        // The name of a temporary file without its extension serves as the folder's name. Dropping
        // the extension matters: under its full name the path is already taken by the file, and
        // the folder could not be created.
        m_folder = test::writeTempFile("", ".dir").replace_extension();
        std::filesystem::create_directories(m_folder);
    }
    std::filesystem::path m_folder;
};
} // namespace

TEST_F(EInvoiceRules, FacturXAndXRechnungPassEveryRule)
{
    std::string pdfs, xrechnungs;
    for (const Case &c : cases()) {
        InvoiceDocument d = baseInvoice();
        c.change(d);
        // What is validated is the same normalised copy that is written below. FAIL() returns from
        // the test, so a case that our own validation refuses stops it before a command runs.
        const InvoiceDocument copy = normalisedCopy(d, pinnedClock());
        if (const auto issue = validateDocument(copy))
            FAIL() << c.name << ": " << issue->message;
        const auto pdf = m_folder / (std::string("fx-") + c.name + ".pdf");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on disk before the validator, run later, opens it.
        std::ofstream(pdf, std::ios::binary) << compose(copy, test::testFonts(), pinnedClock());
        pdfs += " '" + pdf.string() + "'";

        InvoiceDocument xrechnung = copy;
        // The same content under the other profile. It is validated a second time because passing
        // under the first profile says nothing about what XRechnung asks for.
        xrechnung.eInvoiceProfile = EInvoiceProfile::xrechnung;
        if (const auto issue = validateDocument(xrechnung))
            FAIL() << c.name << " as XRechnung: " << issue->message;
        const auto xml = m_folder / (std::string("xr-") + c.name + ".xml");
        std::ofstream(xml, std::ios::binary) << writeCii(xrechnung);
        xrechnungs += " '" + xml.string() + "'";
    }

    // Starts at -1 so that a status nobody sets cannot pass for success.
    int status = -1;
    const std::string facturX = test::runCommand("'" + (rules / "validate").string() + "'" + pdfs + " 2>&1", &status);
    // Compared with an empty string so that a failure prints just the broken rules. The status is
    // checked as well, since a validator that stops early may report no rule at all.
    EXPECT_EQ(fatalOrErrorLines(facturX), "");
    EXPECT_EQ(status, 0) << facturX;
    // Shows that the XML inside the PDF was found and judged by the expected rules; silence alone
    // would also satisfy the check for fatal lines.
    EXPECT_NE(facturX.find("fx-one-rate.pdf: CII, en16931 rules"), std::string::npos) << facturX;

    const std::string xr =
        test::runCommand("'" + (rules / "validate").string() + "' --xrechnung" + xrechnungs + " 2>&1", &status);
    EXPECT_EQ(fatalOrErrorLines(xr), "");
    EXPECT_EQ(status, 0) << xr;

    // The archive side of every PDF, four Preflight runs at a time.
    const std::string preflight =
        test::runCommand("cd '" + m_folder.string() +
                             "' && printf '%s\\n' fx-*.pdf | xargs -P 4 -I{} sh -c '\"" FENNICK_SOURCE_DIR
                             "/scripts/preflight-einvoice\" {} >/dev/null 2>&1 || echo {}'",
                         &status);
    // The shell line discards the script's own output and echoes a file name when the script
    // fails, so this string is the list of PDFs that did not pass.
    EXPECT_EQ(preflight, "") << "not valid PDF/A";

    // Each page prints the totals its XML states, and the VAT identifiers.
    for (const Case &c : cases()) {
        InvoiceDocument d = baseInvoice();
        c.change(d);
        // The documents are built again here because the first loop kept only their files.
        if (!d.formatLocale.empty())
            continue; // the totals in another format; its identifiers below
        SCOPED_TRACE(c.name);
        const auto pdf = m_folder / (std::string("fx-") + c.name + ".pdf");
        const std::string page = test::runCommand("pdftotext -layout '" + pdf.string() + "' -");
        const std::string xml = test::runCommand("qpdf --show-attachment=factur-x.xml '" + pdf.string() + "'");
        // The subtotal, the discount, each rate's tax and the total.
        std::vector<std::string> figures;
        // LineTotalAmount stands once in each row and once more in the totals at the end, so just
        // the last one is taken: with three rows the fourth. Of the other elements all are taken,
        // so a document with two tax rates has both tax amounts looked up.
        for (const char *total : {"LineTotalAmount", "AllowanceTotalAmount", "CalculatedAmount", "GrandTotalAmount"}) {
            const auto found = allOf(xml, total);
            figures.insert(figures.end(), total == std::string("LineTotalAmount") ? found.end() - 1 : found.begin(),
                           found.end());
        }
        // Subtotal, one tax amount and the total are the least there can be; a discount or a
        // second rate adds more. Fewer would mean that the search missed an element and the loop
        // below proved little.
        ASSERT_GE(figures.size(), 3u);
        for (const std::string &figure : figures)
            EXPECT_NE(page.find(printedAmount(figure)), std::string::npos) << figure << ":\n" << page;
        for (const std::string &vatId : {d.businessVatId, d.clientVatId}) {
            // Some cases clear an identifier, such as the seller's in small-business, and then
            // there is nothing to look for.
            if (!vatId.empty()) {
                EXPECT_NE(page.find("VAT ID " + vatId), std::string::npos) << vatId << ":\n" << page;
            }
        }
    }
    const std::string german =
        test::runCommand("pdftotext -layout '" + (m_folder / "fx-german-page.pdf").string() + "' -");
    EXPECT_NE(german.find("USt-IdNr. DE123456789"), std::string::npos) << german;
    EXPECT_NE(german.find("Leistungszeitraum"), std::string::npos) << german;
}

namespace {
// One element of the Peppol syntax (peppol-structure/syntax): its term
// ("cac:Party") and the elements it may hold, in their order.
struct SyntaxElement
{
    std::string term;
    // A vector may be declared with a type that is still incomplete, so the tree can hold its
    // children by value and needs no ownership rules.
    std::vector<SyntaxElement> children;
};

// Looks at direct children only and returns the text of the first with that local name, whatever
// its namespace, or an empty string when there is none. The content belongs to the caller of
// libxml2, so it is copied before it is freed.
std::string childText(xmlNodePtr node, const char *name)
{
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST name)) {
            xmlChar *content = xmlNodeGetContent(c);
            std::string text(reinterpret_cast<const char *>(content));
            xmlFree(content);
            return text;
        }
    }
    return {};
}

// Declared ahead because the two readers call each other: an element reads its children, and each
// child is an element again.
void readSyntaxChildren(xmlNodePtr node, const std::filesystem::path &folder, SyntaxElement &into);

SyntaxElement readSyntaxElement(xmlNodePtr node, const std::filesystem::path &folder)
{
    SyntaxElement element{childText(node, "Term"), {}};
    readSyntaxChildren(node, folder, element);
    return element;
}

void readSyntaxChildren(xmlNodePtr node, const std::filesystem::path &folder, SyntaxElement &into)
{
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        if (xmlStrEqual(c->name, BAD_CAST "Element")) {
            into.children.push_back(readSyntaxElement(c, folder));
        } else if (xmlStrEqual(c->name, BAD_CAST "Include")) {
            // An Include names another file, relative to the folder of the file it stands in. The
            // root of that file is read as an element in its place, and its own folder is passed
            // down so that nested includes resolve from there.
            xmlChar *content = xmlNodeGetContent(c);
            const std::filesystem::path part = folder / reinterpret_cast<const char *>(content);
            xmlFree(content);
            xmlDocPtr doc = xmlReadFile(part.c_str(), nullptr, XML_PARSE_NONET);
            if (!doc)
                throw std::runtime_error(part.string() + " does not parse");
            // The tree holds copies of the texts, so the parsed document can be freed right after.
            into.children.push_back(readSyntaxElement(xmlDocGetRootElement(doc), part.parent_path()));
            xmlFreeDoc(doc);
        }
    }
}

// The document of a syntax file (ubl-invoice.xml): its root term and tree.
SyntaxElement readSyntax(const std::filesystem::path &file)
{
    xmlDocPtr doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc)
        throw std::runtime_error(file.string() + " does not parse");
    SyntaxElement root;
    // The tree starts at the Document element below the file's root. If there is none, the
    // returned root has an empty term, which the caller's comparison of the root term catches.
    for (xmlNodePtr c = xmlDocGetRootElement(doc)->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && xmlStrEqual(c->name, BAD_CAST "Document"))
            root = readSyntaxElement(c, file.parent_path());
    }
    xmlFreeDoc(doc);
    return root;
}

// The written element's term as the syntax names it: cac:, cbc: or ubl:.
std::string termOf(xmlNodePtr node)
{
    // Decided by the namespace URI and not by the prefix in the file, so a document may bind any
    // prefix or use a default namespace. Everything outside the two component namespaces counts as
    // ubl:, including an element with no namespace.
    const std::string uri = node->ns ? reinterpret_cast<const char *>(node->ns->href) : "";
    const char *prefix = uri.ends_with("CommonAggregateComponents-2") ? "cac:"
                         : uri.ends_with("CommonBasicComponents-2")   ? "cbc:"
                                                                      : "ubl:";
    return prefix + std::string(reinterpret_cast<const char *>(node->name));
}

// Each element the syntax does not hold where it stands, or that comes
// before one the syntax puts ahead of it; one line each.
void checkOrder(xmlNodePtr node, const SyntaxElement &syntax, const std::string &path, std::string &faults)
{
    // The furthest position reached so far among the syntax's children. A repeated element has the
    // same position as before and so raises no fault. Missing elements and too many repeats are
    // not reported here.
    std::size_t last = 0;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE)
            continue;
        const std::string term = termOf(c);
        const auto found = std::find_if(syntax.children.begin(), syntax.children.end(),
                                        [&](const SyntaxElement &e) { return e.term == term; });
        // An unknown element is reported once and not entered, since there is no syntax to hold
        // its children against; it does not move the position either.
        if (found == syntax.children.end()) {
            faults += path + "/" + term + " is not in the syntax\n";
            continue;
        }
        const auto index = std::size_t(found - syntax.children.begin());
        if (index < last)
            faults += path + "/" + term + " comes after " + syntax.children[last].term + "\n";
        // Takes the larger value, so a misplaced element does not lower the mark. With positions
        // 4, 2, 3 both the 2 and the 3 are reported as coming after 4; were the mark set back to
        // 2, the 3 would pass unnoticed.
        last = std::max(last, index);
        checkOrder(c, *found, path + "/" + term, faults);
    }
}

// An empty result means that no fault was found. A wrong root ends the check at once, because
// comparing an invoice with the tree of a credit note would only list follow-up faults.
std::string syntaxFaults(const std::string &ubl, const SyntaxElement &syntax)
{
    xmlDocPtr doc = xmlReadMemory(ubl.data(), int(ubl.size()), "ubl.xml", nullptr, XML_PARSE_NONET);
    if (!doc)
        return "does not parse\n";
    std::string faults;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    if (termOf(root) != syntax.term)
        faults = termOf(root) + " is not " + syntax.term + "\n";
    else
        checkOrder(root, syntax, syntax.term, faults);
    xmlFreeDoc(doc);
    return faults;
}

// Peppol takes the VAT identifiers as the parties' electronic addresses; a
// party without one must give its address (a GLN here).
void withPeppolAddresses(InvoiceDocument &d)
{
    // validatePeppol returns one issue at a time, so a call fills in one party at most. A case in
    // which both parties lack an address would still have an issue left afterwards.
    const auto issue = validatePeppol(d);
    if (issue && issue->field == "businessEndpointId") {
        d.businessEndpointScheme = "0088";
        // A GLN, scheme 0088, ends in a check digit. With weights 1 and 3 in turn the digits here
        // give 4 + 1 = 5, and 5 more make 10, hence the last 5. The client's give 4 + 2 = 6, hence
        // its last 4. A changed number needs a new last digit.
        d.businessEndpointId = "4000001000005";
    } else if (issue && issue->field == "clientEndpointId") {
        d.clientEndpointScheme = "0088";
        d.clientEndpointId = "4000002000004";
    }
}
} // namespace

// Every document of the table as a Peppol BIS 3.0 invoice and as an
// XRechnung in UBL, through their rules in one call each; and each one's
// elements where and in the order the Peppol syntax puts them.
TEST_F(EInvoiceRules, PeppolAndXRechnungInUblPassEveryRule)
{
    const SyntaxElement invoiceSyntax = readSyntax(rules / "peppol-structure/syntax/ubl-invoice.xml");
    ASSERT_EQ(invoiceSyntax.term, "ubl:Invoice");
    // Guards against a tree that was read only in part, for example because the includes were not
    // followed.
    ASSERT_GT(invoiceSyntax.children.size(), 20u);
    // The check finds a fault it is meant to find.
    ASSERT_NE(syntaxFaults("<Invoice xmlns='urn:oasis:names:specification:ubl:schema:xsd:Invoice-2' "
                           "xmlns:cbc='urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2'>"
                           "<cbc:ID>1</cbc:ID><cbc:CustomizationID>x</cbc:CustomizationID><cbc:Colour/></Invoice>",
                           invoiceSyntax),
              "");

    std::string peppols, xrechnungs;
    for (const Case &c : cases()) {
        InvoiceDocument d = baseInvoice();
        c.change(d);
        SCOPED_TRACE(c.name);
        withPeppolAddresses(d);
        // Asked again after the addresses were filled in: whatever is still open is a real fault
        // of the case and ends the test.
        if (const auto left = validatePeppol(d))
            FAIL() << left->message;
        const InvoiceDocument copy = normalisedCopy(d, pinnedClock());
        const auto peppol = m_folder / (std::string("peppol-") + c.name + ".xml");
        const std::string ubl = writeUbl(copy);
        EXPECT_EQ(syntaxFaults(ubl, invoiceSyntax), "");
        std::ofstream(peppol, std::ios::binary) << ubl;
        peppols += " '" + peppol.string() + "'";

        InvoiceDocument xrechnung = copy;
        xrechnung.eInvoiceProfile = EInvoiceProfile::xrechnung;
        const auto xml = m_folder / (std::string("xr-ubl-") + c.name + ".xml");
        const std::string xrUbl = writeUbl(xrechnung);
        EXPECT_EQ(syntaxFaults(xrUbl, invoiceSyntax), "");
        std::ofstream(xml, std::ios::binary) << xrUbl;
        xrechnungs += " '" + xml.string() + "'";
    }
    const auto example = m_folder / "peppol-example.xml";
    int status = -1;
    // The documented example goes through the command line program instead of the writer called
    // directly, and its file then joins the others in the same validator run.
    const std::string render = test::runCommand(
        "'" FENNICK_RENDER "' '" FENNICK_SOURCE_DIR "/docs/examples/peppol.json' --ubl '" + example.string() + "' 2>&1",
        &status);
    ASSERT_EQ(status, 0) << render;
    EXPECT_EQ(syntaxFaults(test::readFileBytes(example), invoiceSyntax), "");
    peppols += " '" + example.string() + "'";

    const std::string validate = "'" + (rules / "validate").string() + "'";
    const std::string peppol = test::runCommand(validate + " --peppol" + peppols + " 2>&1", &status);
    EXPECT_EQ(fatalOrErrorLines(peppol), "");
    EXPECT_EQ(status, 0) << peppol;
    // Confirms that the files were recognised as UBL and judged by the Peppol rules, not by a
    // default set.
    EXPECT_NE(peppol.find("peppol-one-rate.xml: UBL, peppol rules"), std::string::npos) << peppol;

    const std::string xr = test::runCommand(validate + " --xrechnung" + xrechnungs + " 2>&1", &status);
    EXPECT_EQ(fatalOrErrorLines(xr), "");
    EXPECT_EQ(status, 0) << xr;
    EXPECT_NE(xr.find("xr-ubl-one-rate.xml: UBL, xrechnung rules"), std::string::npos) << xr;
}

// Credit notes of two rows of invoices of the table, and corrective
// invoices replacing them, in every format: the Factur-X PDF through the
// EN 16931 rules and Preflight, the XRechnung in CII and in UBL through its
// rules, the Peppol CreditNote or Invoice through Peppol's, each UBL one
// against the order of its syntax; the page cites the invoice and states the
// XML's total.
TEST_F(EInvoiceRules, CreditNotesAndCorrectiveInvoicesPassEveryRule)
{
    // What sets the two kinds of document apart: how one is made from an invoice, and what its
    // page and XML must then say.
    struct Kind
    {
        const char *prefix;
        // The syntax file for the UBL form. A credit note has a root element of its own, while a
        // corrective invoice remains an Invoice.
        const char *syntax;
        const char *title;
        const char *cites;
        // The document type code of UNTDID 1001: 381 is a credit note, 384 a corrected invoice.
        const char *typeCode;
        std::function<InvoiceDocument(const InvoiceDocument &)> make;
    };
    const Kind kinds[] = {
        {"cn", "ubl-creditnote.xml", "CREDIT NOTE", "Credited invoice", "381",
         [](const InvoiceDocument &invoice) {
             InvoiceDocument credit = creditNoteFrom(invoice, "GS-2025-0003", pinnedClock());
             // The number handed in is the last one used, and the new document gets the one after
             // it.
             EXPECT_EQ(credit.invoiceNumber, "GS-2025-0004");
             // Credits part of the invoice. Each case picked below has at least two rows; with
             // fewer, resize would append empty ones.
             credit.items.resize(2);
             // Half the quantity in whole units and never less than one: 12.5 / 2 = 6.25 becomes
             // 6, and 3 / 2 = 1.5 becomes 2.
             credit.items[0].qty = std::max(1.0, std::round(credit.items[0].qty / 2));
             return credit;
         }},
        // The correction: a row's quantity was wrong.
        {"ci", "ubl-invoice.xml", "CORRECTIVE INVOICE", "Corrected invoice", "384",
         [](const InvoiceDocument &invoice) {
             InvoiceDocument corrective = correctiveInvoiceFrom(invoice, "GS-2025-0032", pinnedClock());
             corrective.items[0].qty += 1;
             return corrective;
         }},
    };
    std::string pdfs, xrechnungs, peppols;
    // Kept for the comparison of page and XML at the end, once the commands have run. The pointer
    // refers to an entry of `kinds`, which lives until the end of the test.
    std::vector<std::tuple<std::string, const Kind *, InvoiceDocument>> written;
    std::set<std::string> peppolRefuses;
    for (const Kind &kind : kinds) {
        const SyntaxElement syntax = readSyntax(rules / "peppol-structure/syntax" / kind.syntax);
        for (const Case &c : cases()) {
            const std::string name = std::string(kind.prefix) + "-" + c.name;
            // A string_view so that the comparisons below look at the text; two `const char *`
            // would be compared by address.
            const std::string_view which = c.name;
            if (which != "one-rate" && which != "several-rates" && which != "small-business" &&
                which != "reverse-charge" && which != "discounts" && which != "jpy")
                continue;
            SCOPED_TRACE(name);
            InvoiceDocument invoice = baseInvoice();
            c.change(invoice);
            withPeppolAddresses(invoice);
            // The order matters: the invoice is normalised before it is credited or corrected, and
            // the new document is validated and then normalised itself before anything is written.
            const InvoiceDocument made = kind.make(normalisedCopy(invoice, pinnedClock()));
            if (const auto issue = validateDocument(made))
                FAIL() << issue->message;
            const InvoiceDocument copy = normalisedCopy(made, pinnedClock());
            written.emplace_back(name, &kind, copy);
            // What Peppol refuses, its rules must refuse too (below).
            if (const auto issue = validatePeppol(made)) {
                // The document type is the one reason for a refusal that is accepted here; any
                // other field fails the test. The name stored next must match the file name
                // written below, as the two sets are compared by file name.
                EXPECT_EQ(issue->field, "documentType") << issue->message;
                peppolRefuses.insert(name + "-peppol.xml");
            }

            const auto pdf = m_folder / (name + ".pdf");
            std::ofstream(pdf, std::ios::binary) << compose(copy, test::testFonts(), pinnedClock());
            pdfs += " '" + pdf.string() + "'";
            const auto peppol = m_folder / (name + "-peppol.xml");
            const std::string ubl = writeUbl(copy);
            EXPECT_EQ(syntaxFaults(ubl, syntax), "");
            std::ofstream(peppol, std::ios::binary) << ubl;
            peppols += " '" + peppol.string() + "'";

            InvoiceDocument xrechnung = copy;
            xrechnung.eInvoiceProfile = EInvoiceProfile::xrechnung;
            if (const auto issue = validateDocument(xrechnung))
                FAIL() << issue->message;
            const auto cii = m_folder / (name + "-xr.xml");
            std::ofstream(cii, std::ios::binary) << writeCii(xrechnung);
            const auto xrUbl = m_folder / (name + "-xr-ubl.xml");
            const std::string xrUblText = writeUbl(xrechnung);
            EXPECT_EQ(syntaxFaults(xrUblText, syntax), "");
            std::ofstream(xrUbl, std::ios::binary) << xrUblText;
            xrechnungs += " '" + cii.string() + "' '" + xrUbl.string() + "'";
        }
    }
    int status = -1;
    const auto example = m_folder / "cn-example.pdf";
    const std::string render =
        test::runCommand("'" FENNICK_RENDER "' '" FENNICK_SOURCE_DIR "/docs/examples/credit-note.json' -o '" +
                             example.string() + "' 2>&1",
                         &status);
    ASSERT_EQ(status, 0) << render;
    pdfs += " '" + example.string() + "'";

    const std::string validate = "'" + (rules / "validate").string() + "'";
    const std::string facturX = test::runCommand(validate + pdfs + " 2>&1", &status);
    EXPECT_EQ(fatalOrErrorLines(facturX), "");
    EXPECT_EQ(status, 0) << facturX;
    const std::string xr = test::runCommand(validate + " --xrechnung" + xrechnungs + " 2>&1", &status);
    EXPECT_EQ(fatalOrErrorLines(xr), "");
    EXPECT_EQ(status, 0) << xr;
    // Peppol takes a corrective invoice only between German parties
    // (PEPPOL-EN16931-P0112): exactly the ones validatePeppol refuses.
    ASSERT_FALSE(peppolRefuses.empty());
    // Of the six cases picked only reverse-charge has a foreign buyer, so one of the twelve
    // documents should be refused, well below half. A validatePeppol that refused far too much
    // would be stopped here, even if the rules agreed.
    ASSERT_LT(peppolRefuses.size(), written.size() / 2);
    // The exit status is not checked this time, because refused files are in this run on purpose.
    // The set of refused files takes its place.
    const std::string peppol = test::runCommand(validate + " --peppol" + peppols + " 2>&1", &status);
    std::set<std::string> refused;
    std::istringstream faults(fatalOrErrorLines(peppol));
    for (std::string line; std::getline(faults, line);) {
        EXPECT_NE(line.find(": PEPPOL-EN16931-P0112 (fatal)"), std::string::npos) << line;
        // A line starts with the file, then a colon and a space. Only the last part of the path is
        // kept, to match the names collected above.
        const std::string file = line.substr(0, line.find(": "));
        refused.insert(std::filesystem::path(file).filename().string());
    }
    EXPECT_EQ(refused, peppolRefuses) << peppol;

    const std::string preflight =
        test::runCommand("cd '" + m_folder.string() +
                             "' && printf '%s\\n' *.pdf | xargs -P 4 -I{} sh -c '\"" FENNICK_SOURCE_DIR
                             "/scripts/preflight-einvoice\" {} >/dev/null 2>&1 || echo {}'",
                         &status);
    // The pattern *.pdf also covers the example rendered by the command line program, not just the
    // documents of the table.
    EXPECT_EQ(preflight, "") << "not valid PDF/A";

    // The page and its XML agree: the kind, the cited invoice, the total.
    for (const auto &[name, kind, made] : written) {
        SCOPED_TRACE(name);
        const auto pdf = m_folder / (name + ".pdf");
        const std::string page = test::runCommand("pdftotext -layout '" + pdf.string() + "' -");
        const std::string xml = test::runCommand("qpdf --show-attachment=factur-x.xml '" + pdf.string() + "'");
        EXPECT_NE(page.find(kind->title), std::string::npos) << page;
        EXPECT_NE(page.find(kind->cites), std::string::npos) << page;
        EXPECT_NE(page.find(made.precedingInvoiceNumber), std::string::npos) << page;
        // TypeCode occurs in several places of a CII file. The document's own comes first, ahead
        // of those for payment and tax.
        EXPECT_EQ(allOf(xml, "TypeCode").front(), kind->typeCode);
        // The order reference has an IssuerAssignedID as well. The reference to the preceding
        // invoice stands in the settlement part, after it, so the last one is the one to compare.
        EXPECT_EQ(allOf(xml, "IssuerAssignedID").back(), made.precedingInvoiceNumber);
        const auto total = allOf(xml, "GrandTotalAmount");
        ASSERT_EQ(total.size(), 1u);
        // A credit note states its total as a positive figure; the type code is what marks it as a
        // credit.
        EXPECT_GT(std::stod(total[0]), 0);
        EXPECT_NE(page.find(printedAmount(total[0])), std::string::npos) << total[0] << ":\n" << page;
    }
}

// The list shipped with the program has to equal the one among the rules byte for byte. cmp prints
// the first difference, which then shows in the failure message.
TEST_F(EInvoiceRules, TheUnitCodesAreTheOfficialList)
{
    int status = -1;
    const std::string output =
        test::runCommand("cmp '" FENNICK_SOURCE_DIR "/assets/codelists/UNECERec20-11e.xml' '" +
                             (rules / "peppol-structure/codelist/UNECERec20-11e.xml").string() + "' 2>&1",
                         &status);
    EXPECT_EQ(status, 0) << output;
}

TEST_F(EInvoiceRules, TheElectronicAddressSchemesAreTheOfficialList)
{
    const std::string text = test::readFileBytes(rules / "peppol-structure/codelist/eas.xml");
    std::vector<std::string_view> official;
    // Cuts out the text between the tags: with `<Id>` at 10 and `</Id>` at 18 the length is 18 -
    // 10 - 4 = 4, as for 0088. The views point into `text`, which therefore has to outlive the
    // list.
    for (std::size_t at = text.find("<Id>"); at != std::string::npos; at = text.find("<Id>", at + 1))
        official.push_back(std::string_view(text).substr(at + 4, text.find("</Id>", at) - at - 4));
    // Compares order as well as content, so a scheme that is missing, added or moved in easSchemes
    // fails.
    EXPECT_EQ(official, std::vector<std::string_view>(easSchemes.begin(), easSchemes.end()));
}

// Official examples with one figure changed each: the received invoice's
// check reports no rule the official rules do not, and every totals rule
// they report (BR-CO-10 to BR-CO-16) it reports too.
TEST_F(EInvoiceRules, TheReceivedInvoiceCheckFlagsWhatTheRulesFlag)
{
    const auto examples = rules / "examples";
    // Each change gives the start of an element with its old figure and the same with a new one.
    // The closing tag is left out, so digits after the given ones stay as they are.
    const struct
    {
        const char *name;
        const char *example;
        const char *from;
        const char *to;
    } changes[] = {
        {"grand-total", "cii/CII_example2.xml", "<ram:GrandTotalAmount>1801.78", "<ram:GrandTotalAmount>1901.78"},
        {"tax-basis", "cii/CII_example2.xml", "<ram:TaxBasisTotalAmount>1436.5", "<ram:TaxBasisTotalAmount>1436.6"},
        {"group-tax", "cii/CII_example2.xml", "<ram:CalculatedAmount>365.13", "<ram:CalculatedAmount>367.13"},
        {"line-total", "ubl/ubl-tc434-example1.xml", "<cbc:LineExtensionAmount currencyID=\"EUR\">229.60",
         "<cbc:LineExtensionAmount currencyID=\"EUR\">229.70"},
        {"tax-total", "ubl/ubl-tc434-example1.xml", "<cbc:TaxAmount currencyID=\"EUR\">20.73",
         "<cbc:TaxAmount currencyID=\"EUR\">21.73"},
        {"payable", "ubl/ubl-tc434-example1.xml", "<cbc:PayableAmount currencyID=\"EUR\">250.33",
         "<cbc:PayableAmount currencyID=\"EUR\">250.30"},
    };
    std::string files;
    std::map<std::string, std::set<std::string>> ours;
    for (const auto &c : changes) {
        std::ifstream in(examples / c.example, std::ios::binary);
        std::string xml((std::istreambuf_iterator<char>(in)), {});
        // Just the first occurrence is replaced. If the example no longer holds the figure, the
        // test ends here rather than checking an unchanged file.
        const std::size_t at = xml.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.name;
        xml.replace(at, std::string(c.from).size(), c.to);
        const auto path = m_folder / (std::string(c.name) + ".xml");
        std::ofstream(path, std::ios::binary) << xml;
        files += " '" + path.string() + "'";
        const EInvoiceReading reading = readEInvoiceXml(xml);
        ASSERT_TRUE(reading.invoice) << c.name;
        for (const CheckFinding &finding : checkReceivedInvoice(*reading.invoice))
            ours[path.string()].insert(finding.rule);
        // Each change breaks a sum on purpose, so a check that finds nothing has missed it.
        // Without this line an empty set would pass the first comparison below.
        EXPECT_FALSE(ours[path.string()].empty()) << c.name;
    }
    int status = -1;
    const std::string output = test::runCommand("'" + (rules / "validate").string() + "'" + files + " 2>&1", &status);
    std::map<std::string, std::set<std::string>> theirs;
    std::istringstream lines(fatalOrErrorLines(output));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(": ");
        const std::size_t space = line.find(' ', colon + 2);
        // In "t.xml: BR-CO-15 (fatal)" the colon is at 5 and the next space at 15, so the rule
        // starts at 7 and is 15 - 5 - 2 = 8 long. The file part must equal the path passed to the
        // validator, as `ours` is keyed by it.
        theirs[line.substr(0, colon)].insert(line.substr(colon + 2, space - colon - 2));
    }
    for (const auto &[file, rulesFound] : ours) {
        for (const std::string &rule : rulesFound)
            EXPECT_TRUE(theirs[file].count(rule)) << file << ": " << rule << " is not in\n" << output;
        // The other direction is narrower: the prefix takes in BR-CO-10 and its neighbours up to
        // BR-CO-19. Other rules the validator reports may go unnoticed by our check without
        // failing the test.
        for (const std::string &rule : theirs[file]) {
            if (rule.rfind("BR-CO-1", 0) == 0)
                EXPECT_TRUE(rulesFound.count(rule)) << file << ": " << rule << " was not found by the check";
        }
    }
}
