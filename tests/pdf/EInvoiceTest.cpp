// The e-invoice from the outside: its XML against the CII D16B schema
// (xmllint), the EN 16931 rules for totals and tax breakdown recomputed from
// the XML and the document by arithmetic of their own, and the PDF/A-3b file
// through qpdf, pdfinfo, pdftotext and PDFBox Preflight.
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/Logo.h"
#include "core/Money.h"
#include "core/TaxBreakdown.h"
#include "pdf/CiiWriter.h"
#include "pdf/PdfComposer.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using namespace fennick;

namespace {
// A single fixed time feeds makeDocument, normalisedCopy and compose, so two exports within a test
// can differ only through the document. The comparison of whole PDF strings further down depends
// on that. The clock is a function-local static, so the returned reference stays valid for the
// whole run.
const FixedClock &pinnedClock()
{
    static const FixedClock fixed(test::pinnedNow());
    return fixed;
}

// Returns a fresh document by value, so a test or case may change it freely without touching the
// next one. The rows set no rate of their own, which is why changing d.taxRate in a case moves
// them together.
InvoiceDocument baseInvoice()
{
    InvoiceDocument d = makeDocument({.invoiceNumber = "RE-2025-0107",
                                      .reference = "PO-4471",
                                      .currency = "EUR",
                                      .businessName = "Lindenhof Grafik GmbH",
                                      .businessEmail = "rechnung@lindenhof.example",
                                      .businessAddress = "Kastanienallee 12\nHinterhaus\n3. Stock\nAufgang B",
                                      .clientName = "Acme SARL",
                                      .clientAddress = "12 rue de la Paix",
                                      .notes = "Merci.",
                                      .paymentInstructions = "14 days net.",
                                      .iban = "DE89370400440532013000",
                                      .bic = "COBADEFFXXX",
                                      .taxRate = 19},
                                     pinnedClock());
    d.eInvoice = true;
    d.businessCountry = "DE";
    d.businessPostcode = "10435";
    d.businessCity = "Berlin";
    d.businessVatId = "DE123456789";
    d.clientCountry = "FR";
    d.clientCity = "Paris";
    d.clientVatId = "FR12345678901";
    // The rows come to 1062.50, 270.00 and 59.97, so the unchanged invoice has a line total of
    // 1392.47. At 19 % the tax is 264.5693, rounded to 264.57, and the grand total is 1657.04.
    d.items = {{"Layout", 12.5, 85}, {"Print run", 200, 1.35}, {"Proofs", 3, 19.99}};
    return d;
}

// A named variation on baseInvoice(). The function edits a fresh copy in place before it is
// normalised and written, so a case states only what differs from the base.
struct InvoiceCase
{
    const char *name;
    std::function<void(InvoiceDocument &)> change;
};

// The schema test and the arithmetic test both loop over this list, so a case added here is held
// to both. It is built on the first call and shared after that.
const std::vector<InvoiceCase> &invoiceCases()
{
    static const std::vector<InvoiceCase> cases = {
        {"one rate", [](InvoiceDocument &) {}},
        {"19 % and 7 %",
         [](InvoiceDocument &d) {
             // Moves the 270.00 of the second row out of the 19 % group, so the breakdown needs
             // two groups of the same category "S", told apart by their rate.
             d.items[1].taxRate = 7;
             d.items.push_back({"Book", 2, 34.9, 7});
         }},
        {"a 0 % exempt row with its reason",
         [](InvoiceDocument &d) {
             // Only this row is untaxed while the others stay at 19 %, so the breakdown mixes a
             // taxed and an exempt group. The rate alone does not say why no tax is due, hence the
             // category and the reason.
             d.items[2].taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::exempt;
             d.exemptionReason = "Steuerfreie Leistung nach \u00a7 4 Nr. 14 UStG";
         }},
        {"reverse charge",
         [](InvoiceDocument &d) {
             // The document rate reaches the rows because they have none of their own. No
             // exemptionReason is set here, yet the breakdown check wants one for category AE, so
             // the writer has to supply the text itself.
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::reverseCharge;
         }},
        {"intra-community supply",
         [](InvoiceDocument &d) {
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::intraCommunity;
         }},
        {"row and document discounts over two rates",
         [](InvoiceDocument &d) {
             // The rows become 956.25, 180.90 and 59.97, and the 7.5 % has to be shared between
             // 1016.22 at 19 % and 180.90 at 7 %. Rounded separately the shares are 76.22 and
             // 13.57, together 89.79, while 7.5 % of the whole 1197.12 rounds to 89.78. The checks
             // want shares, total and page to agree to the cent.
             d.discountRate = 7.5;
             d.items[0].discountRate = 10;
             d.items[1].discountRate = 33;
             d.items[1].taxRate = 7;
         }},
        {"50 rows with fractions of a cent",
         [](InvoiceDocument &d) {
             d.discountRate = 3;
             d.items.clear();
             // Quantities cycle through 1.5, 1.75, 2 and 2.25. Units repeat every 3 rows, the 7 %
             // rate every 5 and the row discount every 7, so the combinations keep shifting: rows
             // 0 and 35 have both the lower rate and a discount.
             for (int i = 0; i < 50; ++i) {
                 // Prices as typed: two decimals, so the half cents are real.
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
        {"names with accents, & and <",
         [](InvoiceDocument &d) {
             // Puts markup characters into the parties, a row, the notes and the payee. One
             // ampersand or angle bracket written raw would make the XML malformed, and the schema
             // check would fail on it.
             d.businessName = "\u00c9mile & S\u00f8n <Atelier>";
             d.clientName = "Caf\u00e9 M\u00fcller & Co <KG>";
             d.items[0].description = "Entw\u00fcrfe <A> & <B>, \u201eFinal\u201c";
             d.notes = "1 < 2 & 3 > 2";
             d.payeeName = "\u00c9mile & S\u00f8n";
         }},
        {"empty rows, no payment account, no discount",
         [](InvoiceDocument &d) {
             d.iban.clear();
             d.bic.clear();
             // A default row with nothing filled in. The arithmetic test counts lines against the
             // normalised copy and not against this document, so it holds whatever normalisation
             // does with the row.
             d.items.push_back(LineItem{});
         }},
    };
    return cases;
}

// Amounts as whole cents, read from the XML's decimal text.
long long cents(const std::string &text)
{
    // Exactly two decimals means the point and what follows take three characters: in "12.05" the
    // point is at 2 and the size is 5. The expectation records a failure but does not stop the
    // conversion.
    const std::size_t point = text.find('.');
    EXPECT_TRUE(point != std::string::npos && text.size() - point == 3) << "not two decimals: " << text;
    // "12.05" gives 12 * 100 + 5 = 1205; stoll reads base 10 by default, so the leading zero of
    // "05" does no harm. The cents are added to the whole part, which presumes amounts of zero or
    // more.
    return std::stoll(text.substr(0, point)) * 100 + std::stoll(text.substr(point + 1));
}

long long roundHalfUp(long double x)
{
    return static_cast<long long>(std::floor(x + 0.5L + 1e-9L));
}

// A decimal text as an exact fraction: digits and the count of decimals.
struct Decimal
{
    // The value is digits / 10^scale, so "43.62" is 4362 with scale 2. Quantity, price and
    // discount share are multiplied without rounding in between, so the digits pile up and 128
    // bits give them room.
    __int128 digits = 0;
    int scale = 0;
};
// Reads digits and a decimal point only; there is no handling of a sign, an exponent or spaces. A
// text without a point keeps scale 0.
Decimal decimal(const std::string &text)
{
    Decimal d;
    bool fraction = false;
    for (char c : text) {
        if (c == '.') {
            fraction = true;
            continue;
        }
        d.digits = d.digits * 10 + (c - '0');
        // The flag adds 0 before the point and 1 after it, so the scale counts the digits of the
        // fraction.
        d.scale += fraction;
    }
    return d;
}
// Half up to cents, exactly.
long long centsOf(Decimal d)
{
    // Pads short fractions so that the division below always starts from at least two decimals:
    // "85" becomes 8500 with scale 2.
    while (d.scale < 2) {
        d.digits *= 10;
        ++d.scale;
    }
    __int128 divisor = 1;
    for (int i = 2; i < d.scale; ++i)
        divisor *= 10;
    // Adding half the divisor before the integer division rounds halves up. For 1.75 x 43.62 the
    // digits are 763350 with scale 4, the divisor is 100, and (763350 + 50) / 100 gives 7634. With
    // scale 2 the divisor is 1 and nothing is added.
    return static_cast<long long>((d.digits + divisor / 2) / divisor);
}
// Multiplying the digits and adding the scales keeps the product exact; rounding is left to
// centsOf at the very end.
Decimal times(Decimal a, Decimal b)
{
    return {a.digits * b.digits, a.scale + b.scale};
}

// Owns a parsed libxml2 document and one XPath context, and frees both in the destructor. Node
// pointers handed out by nodes() point into that document, so they may be used only while the
// object lives. The queries share the context, whose current node is set anew on each call.
class Xml
{
public:
    explicit Xml(const std::string &bytes)
    {
        // XML_PARSE_NONET keeps the parser off the network. The file name is only a label for the
        // parser's messages, since the bytes come from memory.
        m_doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), "cii.xml", nullptr, XML_PARSE_NONET);
        // Malformed XML ends the test here through the exception. Nothing has been acquired yet at
        // this point, so it does not matter that the destructor will not run.
        if (!m_doc)
            throw std::runtime_error("XML does not parse");
        m_context = xmlXPathNewContext(m_doc);
        // XPath resolves prefixes through the context and not through the declarations in the
        // document. Without these registrations an expression with rsm:, ram: or udt: would fail
        // to evaluate, and the queries would come back empty.
        xmlXPathRegisterNs(m_context, BAD_CAST "rsm",
                           BAD_CAST "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100");
        xmlXPathRegisterNs(m_context, BAD_CAST "ram",
                           BAD_CAST
                           "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100");
        xmlXPathRegisterNs(m_context, BAD_CAST "udt",
                           BAD_CAST "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100");
    }
    ~Xml()
    {
        // The context refers to the document, so it goes first.
        xmlXPathFreeContext(m_context);
        xmlFreeDoc(m_doc);
    }
    // The texts of every node the expression selects, relative to `base`.
    std::vector<std::string> all(const std::string &path, xmlNodePtr base = nullptr) const
    {
        // The context keeps its node between calls, so it is set every time. A path that begins
        // with // still starts at the document root whatever the base is; that is why lookups
        // inside a line are written with .// or as a plain child path.
        m_context->node = base ? base : xmlDocGetRootElement(m_doc);
        // An expression that cannot be evaluated yields null and ends up as an empty list, just
        // like a path that matches nothing. A mistyped path therefore shows up only where a caller
        // insists on a result.
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST path.c_str(), m_context);
        std::vector<std::string> texts;
        if (result && result->nodesetval) {
            for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
                // libxml2 returns a newly allocated copy of the text, including that of nested
                // elements, so it is copied into the string and then released with xmlFree.
                xmlChar *content = xmlNodeGetContent(result->nodesetval->nodeTab[i]);
                texts.emplace_back(reinterpret_cast<const char *>(content));
                xmlFree(content);
            }
        }
        xmlXPathFreeObject(result);
        return texts;
    }
    // Freeing the XPath result releases the list but not the nodes, which belong to the document.
    // The pointers copied out stay usable as the base argument of the other queries.
    std::vector<xmlNodePtr> nodes(const std::string &path) const
    {
        m_context->node = xmlDocGetRootElement(m_doc);
        xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST path.c_str(), m_context);
        std::vector<xmlNodePtr> found;
        if (result && result->nodesetval)
            found.assign(result->nodesetval->nodeTab, result->nodesetval->nodeTab + result->nodesetval->nodeNr);
        xmlXPathFreeObject(result);
        return found;
    }
    // For elements that must occur exactly once. It uses EXPECT because ASSERT cannot leave a
    // function that returns a value; after a mismatch the test goes on with the first text or an
    // empty string.
    std::string one(const std::string &path, xmlNodePtr base = nullptr) const
    {
        const auto texts = all(path, base);
        EXPECT_EQ(texts.size(), 1u) << path;
        return texts.empty() ? std::string() : texts.front();
    }
    // A missing element counts as zero, unlike in one(), so an invoice without a discount need not
    // state an allowance total. If there are several matches, the first is taken.
    long long amount(const std::string &path, xmlNodePtr base = nullptr) const
    {
        const auto texts = all(path, base);
        return texts.empty() ? 0 : cents(texts.front());
    }

private:
    xmlDocPtr m_doc = nullptr;
    xmlXPathContextPtr m_context = nullptr;
};

// Ends in a slash so that callers append the element name directly. It selects the document's
// totals and not those of a line.
const std::string summation = "//ram:SpecifiedTradeSettlementHeaderMonetarySummation/";

std::string schemaCheck(const std::string &xml, int *status)
{
    // xmllint reads from a file, so the XML goes through a temporary one. The schema path is a
    // string literal from the build, joined to its neighbours at compile time, and stderr is
    // merged in so that the validation messages reach the caller.
    const auto file = test::writeTempFile(xml, ".xml");
    return test::runCommand("xmllint --noout --schema '" FENNICK_CII_SCHEMA "' '" + file.string() + "' 2>&1", status);
}
} // namespace

TEST(EInvoice, XmlOfEveryKindOfInvoiceValidatesAgainstTheSchema)
{
    for (const InvoiceCase &c : invoiceCases()) {
        InvoiceDocument d = baseInvoice();
        c.change(d);
        // Starts at a value other than 0, so only a command that really reported success can
        // satisfy the check.
        int status = -1;
        const std::string output = schemaCheck(writeCii(normalisedCopy(d, pinnedClock())), &status);
        EXPECT_EQ(status, 0) << c.name << ": " << output;
    }
}

TEST(EInvoice, TotalsAndTaxBreakdownFollowTheEn16931Rules)
{
    for (const InvoiceCase &c : invoiceCases()) {
        SCOPED_TRACE(c.name);
        InvoiceDocument d = baseInvoice();
        c.change(d);
        // The XML is written from this normalised copy, and the same copy serves for the row
        // amounts and page totals below. Comparing against d would mix in whatever normalisation
        // changes.
        const InvoiceDocument copy = normalisedCopy(d, pinnedClock());
        const Xml xml(writeCii(copy));

        // Each line: its net amount from the document alone, in cents.
        const auto lines = xml.nodes("//ram:IncludedSupplyChainTradeLineItem");
        // An ASSERT, because the loop pairs lines[i] with copy.items[i] and would read past the
        // end or compare the wrong rows if the counts differed.
        ASSERT_EQ(lines.size(), copy.items.size());
        long long expectedLineSum = 0;
        std::map<std::string, long long> lineSumByCategory; // "S/19" -> cents
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // Quantity times price, less the row's discount, in exact decimals
            // from the texts the XML states.
            Decimal gross = times(decimal(xml.one(".//ram:BilledQuantity", lines[i])),
                                  decimal(xml.one(".//ram:NetPriceProductTradePrice/ram:ChargeAmount", lines[i])));
            // Present only on rows with a discount; without it the product of quantity and price
            // is already the net amount.
            const auto percent = xml.all(".//ram:SpecifiedTradeAllowanceCharge/ram:CalculationPercent", lines[i]);
            if (!percent.empty()) {
                Decimal share = decimal(percent.front());
                // Turns the percentage into what remains, at the same scale: "12.5" is 125 with
                // scale 1, and 10 * 100 - 125 = 875 stands for 87.5. For the 33 % row this gives
                // 200 x 1.35 x 67 / 100 = 180.90.
                share.digits = 100 * [&] {
                    __int128 one = 1;
                    for (int k = 0; k < share.scale; ++k)
                        one *= 10;
                    return one;
                }() - share.digits; // 100 - percent
                gross = times(gross, share);
                // Raising the scale by two divides by 100 without touching the digits, so no
                // precision is lost before the rounding.
                gross.scale += 2; // divided by 100
            }
            const long long net = centsOf(gross);
            const LineItem &item = copy.items[i];
            const long long written = xml.amount(".//ram:LineTotalAmount", lines[i]);
            // The program's amounts are binary doubles rounded to the cent, as
            // on the page: a product that is an exact half cent in decimal
            // (1.75 x 43.62 = 76.335) may come out a cent lower.
            EXPECT_LE(std::llabs(written - net), 1) << "line " << i + 1;
            // The cent of tolerance above applies only to the independent recomputation. Against
            // the program's own row amount the XML has to match exactly.
            EXPECT_EQ(written, roundHalfUp(roundCents(rowAmount(item)) * 100.0L)) << "line " << i + 1;
            if (item.discountRate > 0) {
                // The line allowance is what lies between the basis and the net amount.
                EXPECT_EQ(xml.amount(".//ram:SpecifiedTradeAllowanceCharge/ram:BasisAmount", lines[i]) -
                              xml.amount(".//ram:SpecifiedTradeAllowanceCharge/ram:ActualAmount", lines[i]),
                          written);
            }
            // Adds the amount as written and not the recomputed one. The rule is about the sum of
            // the stated line amounts, and cents of tolerance would otherwise add up over 50 rows.
            expectedLineSum += written;
            // The key joins the category code and the rate exactly as the text stands. Allowances
            // and tax groups build theirs the same way, so the writer has to spell a rate alike in
            // all three places for the sums to meet.
            lineSumByCategory[xml.one(".//ram:ApplicableTradeTax/ram:CategoryCode", lines[i]) + "/" +
                              xml.one(".//ram:ApplicableTradeTax/ram:RateApplicablePercent", lines[i])] += written;
        }

        const long long lineTotal = xml.amount(summation + "ram:LineTotalAmount");
        const long long allowanceTotal = xml.amount(summation + "ram:AllowanceTotalAmount");
        const long long basisTotal = xml.amount(summation + "ram:TaxBasisTotalAmount");
        const long long taxTotal = xml.amount(summation + "ram:TaxTotalAmount");
        const long long grandTotal = xml.amount(summation + "ram:GrandTotalAmount");
        EXPECT_EQ(lineTotal, expectedLineSum) << "BR-CO-10";
        long long allowances = 0;
        std::map<std::string, long long> allowanceByCategory;
        // The path goes through the header settlement, so discounts on single rows are left out;
        // those are already inside the line amounts and would be deducted twice.
        for (xmlNodePtr charge : xml.nodes("//ram:ApplicableHeaderTradeSettlement/ram:SpecifiedTradeAllowanceCharge")) {
            const long long amount = xml.amount("ram:ActualAmount", charge);
            allowances += amount;
            allowanceByCategory[xml.one("ram:CategoryTradeTax/ram:CategoryCode", charge) + "/" +
                                xml.one("ram:CategoryTradeTax/ram:RateApplicablePercent", charge)] += amount;
            // False marks an allowance and true a surcharge. The sums here subtract these amounts,
            // which is right only for allowances.
            EXPECT_EQ(xml.one("ram:ChargeIndicator/udt:Indicator", charge), "false");
        }
        EXPECT_EQ(allowanceTotal, allowances) << "BR-CO-11";
        EXPECT_EQ(basisTotal, lineTotal - allowanceTotal) << "BR-CO-13";

        long long taxes = 0;
        std::map<std::string, int> groupsPerCategory;
        for (xmlNodePtr group : xml.nodes("//ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax")) {
            const std::string category = xml.one("ram:CategoryCode", group);
            const std::string rate = xml.one("ram:RateApplicablePercent", group);
            const std::string key = category + "/" + rate;
            const long long basis = xml.amount("ram:BasisAmount", group);
            const long long tax = xml.amount("ram:CalculatedAmount", group);
            // BR-S-08 and its kin: the basis is the category's lines less its allowances.
            EXPECT_EQ(basis, lineSumByCategory[key] - allowanceByCategory[key]) << key;
            // BR-S-09: the tax is basis times rate, rounded to the cent.
            EXPECT_EQ(tax, roundHalfUp(static_cast<long double>(basis) * std::stold(rate) / 100)) << key;
            if (category != "S")
                EXPECT_EQ(tax, 0) << key;
            if (category == "E" || category == "AE" || category == "K")
                EXPECT_FALSE(xml.all("ram:ExemptionReason", group).empty()) << key << " needs its reason";
            ++groupsPerCategory[category];
            taxes += tax;
        }
        for (const auto &[key, sum] : lineSumByCategory)
            EXPECT_TRUE(allowanceByCategory.count(key) || allowanceTotal == 0) << key << " has no allowance share";
        for (const auto &[category, count] : groupsPerCategory) {
            // Category S may occur once for each rate. The other categories carry no tax, so a
            // second group of the same kind would mean that the writer failed to merge them.
            if (category != "S")
                EXPECT_EQ(count, 1) << "one breakdown for category " << category;
        }
        EXPECT_EQ(taxTotal, taxes) << "BR-CO-14";
        EXPECT_EQ(grandTotal, basisTotal + taxTotal) << "BR-CO-15";
        // These invoices state no prepayment, so the amount due equals the grand total.
        EXPECT_EQ(xml.amount(summation + "ram:DuePayableAmount"), grandTotal) << "BR-CO-16";

        // The page prints the same figures.
        const Totals totals = computeTotals(copy);
        EXPECT_EQ(lineTotal, roundHalfUp(totals.subtotal * 100.0L));
        EXPECT_EQ(allowanceTotal, roundHalfUp(totals.discount * 100.0L));
        EXPECT_EQ(taxTotal, roundHalfUp(totals.tax * 100.0L));
        EXPECT_EQ(grandTotal, roundHalfUp(totals.total * 100.0L));
    }
}

TEST(EInvoice, TextsAreEscapedNotConcatenated)
{
    InvoiceDocument d = baseInvoice();
    // XML 1.0 does not allow the character U+0001, not even as a reference, so it has to be
    // dropped and cannot be escaped.
    d.clientName = "Caf\u00e9 & Co <KG> \x01";
    const std::string bytes = writeCii(normalisedCopy(d, pinnedClock()));
    EXPECT_NE(bytes.find("Caf\u00e9 &amp; Co &lt;KG&gt;"), std::string::npos);
    EXPECT_EQ(bytes.find('\x01'), std::string::npos);
    const Xml xml(bytes);
    // Reading the name back through a parser shows that the escaping is undone to the same text.
    // The expected name also has no trailing space, although the input had one before the control
    // character.
    EXPECT_EQ(xml.one("//ram:BuyerTradeParty/ram:Name"), "Caf\u00e9 & Co <KG>");
    // Four address lines: the last two share CII's third line.
    EXPECT_EQ(xml.one("//ram:SellerTradeParty//ram:LineThree"), "3. Stock, Aufgang B");
}

TEST(EInvoice, PdfA3WithTheXmlEmbedded)
{
    // Borrows a fresh temporary file name and strips its extension to get a folder name, so the
    // input and the outputs of this test lie together.
    const std::filesystem::path folder = test::writeTempFile("", ".dir").replace_extension();
    std::filesystem::create_directories(folder);
    const InvoiceDocument d = baseInvoice();
    InvoiceDocument off = d;
    off.eInvoice = false;
    const auto json = folder / "e-invoice.json";
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before the renderer opens it.
    std::ofstream(json) << toJsonText(documentToJson(d));

    int status = -1;
    const std::string render = "'" FENNICK_RENDER "' '" + json.string() + "'";
    test::runCommand(render + " -o '" + (folder / "e.pdf").string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    test::runCommand(render + " --cii '" + (folder / "e.xml").string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0);

    // Here stderr is not merged into the output: the result is compared byte for byte with the XML
    // written separately, and a message from the tool would spoil it.
    const std::string attached =
        test::runCommand("qpdf --show-attachment=factur-x.xml '" + (folder / "e.pdf").string() + "'", &status);
    ASSERT_EQ(status, 0);
    std::ostringstream xml;
    xml << std::ifstream(folder / "e.xml", std::ios::binary).rdbuf();
    EXPECT_EQ(attached, xml.str());

    // The XML is the invoice in another form (EN 16931 profile), not data beside it.
    const std::string pdfBytes = test::readFileBytes(folder / "e.pdf");
    EXPECT_NE(pdfBytes.find("/AFRelationship /Alternative"), std::string::npos);
    EXPECT_EQ(pdfBytes.find("/AFRelationship /Data"), std::string::npos);
    const std::string check = test::runCommand("qpdf --check '" + (folder / "e.pdf").string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << check;
    const std::string attachments =
        test::runCommand("qpdf --list-attachments --verbose '" + (folder / "e.pdf").string() + "'");
    EXPECT_NE(attachments.find("text/xml"), std::string::npos) << attachments;
    // Prints the XMP metadata. Part 3 with conformance B declares PDF/A-3b, and the fx entries
    // name the profile and the attached file, which has to be the same factur-x.xml that was
    // extracted above.
    const std::string meta = test::runCommand("pdfinfo -meta '" + (folder / "e.pdf").string() + "'", &status);
    EXPECT_NE(meta.find("<pdfaid:part>3</pdfaid:part>"), std::string::npos) << meta;
    EXPECT_NE(meta.find("<pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
    EXPECT_NE(meta.find("<fx:ConformanceLevel>EN 16931</fx:ConformanceLevel>"), std::string::npos);
    EXPECT_NE(meta.find("<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName>"), std::string::npos);

    // The page reads as the export with the switch off, with the parties'
    // VAT identifiers the XML states.
    const auto on = test::writeTempFile(compose(normalisedCopy(d, pinnedClock()), test::testFonts(), pinnedClock()));
    const auto plain =
        test::writeTempFile(compose(normalisedCopy(off, pinnedClock()), test::testFonts(), pinnedClock()));
    std::string onText = test::runCommand("pdftotext -layout '" + on.string() + "' -");
    for (const std::string line : {"VAT ID DE123456789\n", "VAT ID FR12345678901\n"}) {
        const std::size_t at = onText.find(line);
        // An ASSERT, because erasing at npos would throw. Each identifier line is removed together
        // with its line break, so that what remains can be compared with the plain export
        // character by character.
        ASSERT_NE(at, std::string::npos) << line;
        onText.erase(at, line.size());
    }
    EXPECT_EQ(onText, test::runCommand("pdftotext -layout '" + plain.string() + "' -"));

    // Fonts, colours, metadata, the identifier: PDFBox Preflight on a copy
    // without the attachment (scripts/preflight-einvoice says why).
    const std::string preflight =
        test::runCommand("'" FENNICK_SOURCE_DIR "/scripts/preflight-einvoice' '" + on.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << preflight;
    EXPECT_NE(preflight.find("is a valid PDF/A-1b file"), std::string::npos) << preflight;
}

TEST(EInvoice, SwitchOffOrAnEstimateGivesTheOrdinaryPdf)
{
    InvoiceDocument d = baseInvoice();
    d.eInvoice = false;
    const std::string plain = compose(normalisedCopy(d, pinnedClock()), test::testFonts(), pinnedClock());
    // An ordinary PDF contains neither an attachment nor a file identifier, so both strings have
    // to be absent from the bytes.
    EXPECT_EQ(plain.find("/EmbeddedFile"), std::string::npos);
    EXPECT_EQ(plain.find("/ID ["), std::string::npos);
    d.eInvoice = true;
    d.documentType = DocumentKind::estimate;
    // An estimate with the switch on has to be byte for byte the estimate with the switch off.
    // This works only because both exports use the pinned clock.
    EXPECT_EQ(compose(normalisedCopy(d, pinnedClock()), test::testFonts(), pinnedClock()), [&] {
        InvoiceDocument estimate = d;
        estimate.eInvoice = false;
        return compose(normalisedCopy(estimate, pinnedClock()), test::testFonts(), pinnedClock());
    }());
}

TEST(EInvoice, TheExampleInTheDocsExportsAsAnEInvoice)
{
    const std::string example = FENNICK_SOURCE_DIR "/docs/examples/e-invoice.json";
    const auto pdf = test::writeTempFile("", ".pdf");
    const auto xml = test::writeTempFile("", ".xml");
    int status = -1;
    // A single run writes both files, so the attachment and the separate XML come from the same
    // reading of the example.
    const std::string output = test::runCommand(
        "'" FENNICK_RENDER "' '" + example + "' -o '" + pdf.string() + "' --cii '" + xml.string() + "' 2>&1", &status);
    ASSERT_EQ(status, 0) << output;
    std::ostringstream bytes;
    bytes << std::ifstream(xml, std::ios::binary).rdbuf();
    EXPECT_EQ(test::runCommand("qpdf --show-attachment=factur-x.xml '" + pdf.string() + "'"), bytes.str());
    const std::string check = schemaCheck(bytes.str(), &status);
    EXPECT_EQ(status, 0) << check;
}

namespace {
// Normalises the document itself, so callers pass the same unnormalised document here and to
// writeCii. The -layout option keeps the words of a printed line together, which the text searches
// need.
std::string pageText(const InvoiceDocument &d)
{
    const auto pdf = test::writeTempFile(compose(normalisedCopy(d, pinnedClock()), test::testFonts(), pinnedClock()));
    return test::runCommand("pdftotext -layout '" + pdf.string() + "' -");
}

// An XML amount as the page's fixed formats print it: "1,200,000,000.00".
std::string printedAmount(const std::string &xmlText)
{
    const std::size_t point = xmlText.find('.');
    // Takes the number of decimals from the XML text: "1200.00" gives 2, and a whole yen amount
    // without a point gives 0. The page has to show the figure with that same precision.
    const int decimals = point == std::string::npos ? 0 : int(xmlText.size() - point - 1);
    return formatAmount(std::stod(xmlText), decimals);
}
} // namespace

TEST(EInvoice, ThePageStatesTheFiguresOfTheXml)
{
    struct Case
    {
        const char *name;
        std::function<void(InvoiceDocument &)> change;
    };
    const Case cases[] = {
        {"a row above the largest rate",
         [](InvoiceDocument &d) {
             d.items = {{"Turbine", 2, 600000000}};
         }},
        {"yen, whole in both",
         [](InvoiceDocument &d) {
             d.currency = "JPY";
             // Each row is 3 x 1499.5 = 4498.5. Rounding the rows up first gives 4499 twice and a
             // sum of 8998, while rounding only the sum gives 8997, so a page that rounds at
             // another step than the XML is caught.
             d.taxRate = 10;
             d.items = {{"Session", 3, 1499.5}, {"Session", 3, 1499.5}};
         }},
        {"dinars, two decimals in an e-invoice",
         [](InvoiceDocument &d) {
             d.currency = "KWD";
             // The rows are 1.235 and 3 x 2.0075 = 6.0225, both with more than two decimals, so a
             // page that printed three for dinars would not contain the XML's figures.
             d.items = {{"Stamp", 1, 1.235}, {"Stamp", 3, 2.0075}};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        InvoiceDocument d = baseInvoice();
        c.change(d);
        const Xml xml(writeCii(normalisedCopy(d, pinnedClock())));
        const std::string page = pageText(d);
        // Compared as text and not through cents(), which insists on two decimals and would reject
        // whole yen amounts.
        std::vector<std::string> figures = xml.all("//ram:SpecifiedLineTradeSettlement//ram:LineTotalAmount");
        for (const char *total : {"LineTotalAmount", "TaxTotalAmount", "GrandTotalAmount"})
            figures.push_back(xml.one(summation + "ram:" + total));
        for (const std::string &figure : figures)
            EXPECT_NE(page.find(printedAmount(figure)), std::string::npos) << figure << " not on the page:\n" << page;
    }
}

TEST(EInvoice, ThePageStatesTheIdentifiersAndTheLegalNoteInItsLanguage)
{
    struct Case
    {
        const char *language;
        ZeroRateCategory category;
        std::vector<std::string> printed; // besides the two VAT identifiers
        const char *reason;               // the XML's exemption reason
    };
    // The empty language expects the English wording. The reason column is what the XML has to
    // say; in the German and English cases it is also the sentence printed on the page.
    const Case cases[] = {
        {"de",
         ZeroRateCategory::reverseCharge,
         {"USt-IdNr. DE123456789", "USt-IdNr. FR12345678901", "K\u00e4uferreferenz", "04011000-12345-34",
          "Steuerschuldnerschaft des Leistungsempf\u00e4ngers."},
         "Steuerschuldnerschaft des Leistungsempf\u00e4ngers."},
        {"",
         ZeroRateCategory::intraCommunity,
         {"VAT ID DE123456789", "VAT ID FR12345678901", "Buyer reference", "Tax-free intra-community supply."},
         "Tax-free intra-community supply."},
        {"fr",
         ZeroRateCategory::exempt,
         {"N\u00b0 TVA DE123456789", "R\u00e9f\u00e9rence acheteur", "Exon\u00e9r\u00e9 \u00a7 4"},
         "Exon\u00e9r\u00e9 \u00a7 4"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        InvoiceDocument d = baseInvoice();
        d.documentLanguage = c.language;
        d.buyerReference = "04011000-12345-34";
        d.taxRate = 0;
        d.zeroRateCategory = c.category;
        // Set in each case but expected only for the exempt one. For reverse charge and
        // intra-community supply the standard sentence in the document's language has to appear in
        // its place.
        d.exemptionReason = "Exon\u00e9r\u00e9 \u00a7 4";
        const std::string page = pageText(d);
        for (const std::string &text : c.printed)
            EXPECT_NE(page.find(text), std::string::npos) << text << " not on the page:\n" << page;
        const Xml xml(writeCii(normalisedCopy(d, pinnedClock())));
        // With the whole document at rate 0 there is a single tax group, so exactly one reason is
        // expected.
        EXPECT_EQ(xml.one("//ram:ApplicableHeaderTradeSettlement/ram:ApplicableTradeTax/ram:ExemptionReason"),
                  c.reason);
    }
}

TEST(EInvoice, DeliveryStatesWhereAndWhen)
{
    InvoiceDocument d = baseInvoice();
    d.clientCountry = "DE"; // domestic: the delivery once stood empty
    const std::string delivery = "//ram:ApplicableHeaderTradeDelivery/";
    {
        const Xml xml(writeCii(normalisedCopy(d, pinnedClock())));
        EXPECT_EQ(xml.one(delivery + "ram:ShipToTradeParty/ram:PostalTradeAddress/ram:CountryID"), "DE");
        // With no date and no period given, the XML must leave both elements out.
        EXPECT_TRUE(xml.all(delivery + "ram:ActualDeliverySupplyChainEvent").empty());
        EXPECT_TRUE(xml.all("//ram:BillingSpecifiedPeriod").empty());
    }
    d.deliveryDate = "2025-03-03";
    {
        const Xml xml(writeCii(normalisedCopy(d, pinnedClock())));
        // The document's ISO date 2025-03-03 appears in the XML as eight digits without
        // separators.
        EXPECT_EQ(xml.one(delivery + "ram:ActualDeliverySupplyChainEvent//udt:DateTimeString"), "20250303");
    }
    // Clears the date so that the period is tested alone.
    d.deliveryDate.clear();
    d.servicePeriodStart = "2025-02-01";
    d.servicePeriodEnd = "2025-02-28";
    {
        const Xml xml(writeCii(normalisedCopy(d, pinnedClock())));
        EXPECT_EQ(xml.one("//ram:BillingSpecifiedPeriod/ram:StartDateTime/udt:DateTimeString"), "20250201");
        EXPECT_EQ(xml.one("//ram:BillingSpecifiedPeriod/ram:EndDateTime/udt:DateTimeString"), "20250228");
        int status = -1;
        // Checked against the schema here because none of the shared invoice cases has a service
        // period.
        const std::string output = schemaCheck(writeCii(normalisedCopy(d, pinnedClock())), &status);
        EXPECT_EQ(status, 0) << output;
    }
}

TEST(EInvoice, CharactersNoFaceHasAreLeftBlankAndKeepTheirText)
{
    InvoiceDocument d = baseInvoice();
    // A private-use character and two code points from the far end of the Unicode range, each
    // between ordinary letters, so the fonts are not expected to have glyphs for them.
    d.items[0].description = "A\ue000B C\U0010ffff D\U000e0fff E";
    const ComposedPages composed = layOutDocument(normalisedCopy(d, pinnedClock()), test::testFonts());
    for (const Page &page : composed.pages) {
        for (const DrawText *text : test::textsOf(page)) {
            // The segment is a half-open range, end excluded, into the glyphs of its run. Glyph 0
            // is the font's placeholder for a missing character, usually drawn as a box, and must
            // not be drawn.
            for (std::uint32_t i = text->segment.begin; i < text->segment.end; ++i)
                EXPECT_NE(text->segment.run->glyphs[i].glyphId, 0u) << "glyph 0 drawn in " << test::textOf(*text);
        }
    }
    const std::string page = pageText(d);
    // Leaving the glyph out must not lose the character: extracting the text still has to give it
    // back between its neighbours.
    EXPECT_NE(page.find("A\ue000B"), std::string::npos) << page;
}

TEST(EInvoice, NoValidateNeverWritesAnEInvoiceTheRulesReject)
{
    const std::filesystem::path folder = test::writeTempFile("", ".dir").replace_extension();
    std::filesystem::create_directories(folder);
    InvoiceDocument d = baseInvoice();
    // Leaves out the buyer's country and the seller's VAT identifier, so the e-invoice breaks the
    // rules while the JSON itself stays readable.
    d.clientCountry.clear();
    d.businessVatId.clear();
    const auto json = folder / "broken.json";
    std::ofstream(json) << toJsonText(documentToJson(d));
    const std::string render = "'" FENNICK_RENDER "' --no-validate '" + json.string() + "'";
    // The same refusal is expected for the three kinds of e-invoice output: exit status 2 and a
    // message that names the missing identifier.
    for (const std::string target :
         {" -o '" + (folder / "e.pdf").string() + "'", " --cii '" + (folder / "e.xml").string() + "'",
          " --xrechnung '" + (folder / "x.xml").string() + "'"}) {
        int status = -1;
        const std::string output = test::runCommand(render + target + " 2>&1", &status);
        EXPECT_EQ(status, 2) << target << ": " << output;
        EXPECT_NE(output.find("VAT identifier"), std::string::npos) << output;
    }
    // A refusal must leave no file at all, not even an empty or partial one.
    EXPECT_FALSE(std::filesystem::exists(folder / "e.pdf"));
    EXPECT_FALSE(std::filesystem::exists(folder / "e.xml"));
    EXPECT_FALSE(std::filesystem::exists(folder / "x.xml"));
    // An ordinary PDF is still written as it stands.
    d.eInvoice = false;
    d.clientName.clear();
    // Overwrites the same path because the render command already names it. With the switch off,
    // --no-validate has to let the document through although the client name is now missing too.
    std::ofstream(json, std::ios::trunc) << toJsonText(documentToJson(d));
    int status = -1;
    test::runCommand(render + " -o '" + (folder / "plain.pdf").string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
    const std::string help = test::runCommand("'" FENNICK_RENDER "' --help");
    EXPECT_NE(help.find("is always checked, and not written when"), std::string::npos) << help;
}

TEST(EInvoice, ACmykLogoIsDrawnInTheArchivesSrgb)
{
    InvoiceDocument d = baseInvoice();
    // Needs FENNICK_TEST_DATA in the environment, pointing to the folder that holds the CMYK JPEG.
    // The logo travels inside the document as Base64 text.
    d.logo =
        encodeBase64(test::readFileBytes(std::filesystem::path(std::getenv("FENNICK_TEST_DATA")) / "logo-cmyk.jpg"));
    const std::string pdf = compose(normalisedCopy(d, pinnedClock()), test::testFonts(), pinnedClock());
    EXPECT_EQ(pdf.find("/DeviceCMYK"), std::string::npos);
    const auto file = test::writeTempFile(pdf);
    int status = -1;
    const std::string preflight =
        test::runCommand("'" FENNICK_SOURCE_DIR "/scripts/preflight-einvoice' '" + file.string() + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << preflight;
    // Blue as the JPEG has it (#3366cc), not turned dark by the inks.
    const test::Raster raster = test::renderPage(file, 1, 72);
    const unsigned pixel = raster.pixel(46 + 10, 46 + 10);
    // Red sits in bits 16 to 23 and blue in the lowest eight. The JPEG's red 0x33 lies well under
    // 0x70 and its blue 0xCC well over 0xA0, which leaves room for colour conversion and JPEG
    // loss.
    EXPECT_LT(pixel >> 16 & 0xFF, 0x70) << std::hex << pixel;
    EXPECT_GT(pixel & 0xFF, 0xA0) << std::hex << pixel;
}

TEST(EInvoice, TheXRechnungExampleIsXmlAloneWithWhatXRechnungAsksFor)
{
    const std::string example = FENNICK_SOURCE_DIR "/docs/examples/xrechnung.json";
    const auto pdf = test::writeTempFile("", ".pdf");
    const auto xml = test::writeTempFile("", ".xml");
    int status = -1;
    const std::string output = test::runCommand("'" FENNICK_RENDER "' '" + example + "' -o '" + pdf.string() +
                                                    "' --xrechnung '" + xml.string() + "' 2>&1",
                                                &status);
    ASSERT_EQ(status, 0) << output;
    const std::string bytes = test::readFileBytes(xml);
    const std::string schema = schemaCheck(bytes, &status);
    EXPECT_EQ(status, 0) << schema;
    const Xml cii(bytes);
    EXPECT_EQ(cii.one("//ram:GuidelineSpecifiedDocumentContextParameter/ram:ID"),
              "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0");
    EXPECT_EQ(cii.one("//ram:BusinessProcessSpecifiedDocumentContextParameter/ram:ID"),
              "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0");
    EXPECT_EQ(cii.one("//ram:SellerTradeParty/ram:DefinedTradeContact/ram:TelephoneUniversalCommunication/"
                      "ram:CompleteNumber"),
              "+49 30 5550 1234");
    EXPECT_EQ(cii.one("//ram:SellerTradeParty/ram:DefinedTradeContact/ram:EmailURIUniversalCommunication/ram:URIID"),
              "rechnung@lindenhof.example");
    EXPECT_EQ(cii.one("//ram:BuyerReference"), "11-0100001-32");
    // The PDF beside it is the page alone.
    EXPECT_EQ(test::readFileBytes(pdf).find("/EmbeddedFile"), std::string::npos);

    // Each thing XRechnung needs is asked for by its field.
    InvoiceDocument d = documentFromJson(*parseJsonText(test::readFileBytes(example)), pinnedClock());
    // Takes the valid example and removes one field, so the refusal below can only come from the
    // missing buyer reference.
    d.buyerReference.clear();
    const auto json = test::writeTempFile(toJsonText(documentToJson(d)), ".json");
    const std::string refused =
        test::runCommand("'" FENNICK_RENDER "' '" + json.string() + "' --xrechnung - 2>&1", &status);
    EXPECT_EQ(status, 2);
    // The message has to give both the term users know and the name of the JSON field, so that
    // they can find what to fill in.
    EXPECT_NE(refused.find("Leitweg-ID"), std::string::npos) << refused;
    EXPECT_NE(refused.find("(buyerReference)"), std::string::npos) << refused;
}
