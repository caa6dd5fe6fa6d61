/*
 * Checks the e-invoice side of a document: reading and storing its fields, unit codes, validation,
 * totals, the printed postal address, electronic addresses, and the credit notes and corrective
 * invoices made from an invoice. Tests that need a full document start from sampleDocument or from
 * eInvoice(), which adds the switch and the parties' tax data, then change what is under test and
 * compare the result. Where a rule has many variants they stand in a table, and each row gets a
 * new document so that no change carries over. Validation results are compared by the name of the
 * reported field, with std::nullopt for no issue. Clocks are fixed to the pinned time, so dates
 * and defaults do not depend on the day of the run.
 */
#include "core/EInvoiceFields.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/EInvoiceValidation.h"
#include "core/ElectronicAddress.h"
#include "core/IsoDate.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "core/SampleDocument.h"
#include "core/UnitCode.h"
#include "core/Validation.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using namespace fennick;

namespace {
// Gives a document that passes validateDocument as it stands, as the "complete" case below shows,
// so a test can break one thing and know what caused the issue. The buyer has a country but no VAT
// identifier is set here; the Peppol checks further down count on that gap.
InvoiceDocument eInvoice(const Clock &clock)
{
    InvoiceDocument d = sampleDocument(clock);
    d.eInvoice = true;
    d.businessCountry = "DE";
    d.businessVatId = "DE123456789";
    d.clientCountry = "FR";
    return d;
}
} // namespace

TEST(EInvoiceFields, StoredOnlyWhenSetAndReadBackLeniently)
{
    const FixedClock clock(test::pinnedNow());
    const InvoiceDocument plain = sampleDocument(clock);
    const std::string plainText = toJsonText(documentToJson(plain));
    // Each key is looked for as plain text anywhere in the output, so a fragment covers a group:
    // "Endpoint" stands for the identifiers and schemes of both parties, "precedingInvoice" for
    // the number and the date. A sample value that contained one of these words would fail here
    // too.
    for (const char *key :
         {"eInvoice", "businessCountry", "clientVatId", "zeroRateCategory", "exemptionReason", "businessRegistrationId",
          "eInvoiceProfile", "deliveryDate", "servicePeriodStart", "servicePeriodEnd", "Endpoint", "precedingInvoice"})
        EXPECT_EQ(plainText.find(key), std::string::npos) << key;

    // The values are written as reading leaves them, trimmed and with codes in capitals, because
    // normalisedCopy has to return an equal document. A value such as " de " would come back
    // changed and fail the comparison.
    InvoiceDocument full = eInvoice(clock);
    full.businessPostcode = "10435";
    full.businessCity = "Berlin";
    full.clientPostcode = "75011";
    full.clientCity = "Paris";
    full.clientVatId = "FR12345678901";
    full.buyerReference = "04011000-12345-34";
    full.zeroRateCategory = ZeroRateCategory::exempt;
    full.exemptionReason = "Kleinunternehmer, \u00a7 19 UStG";
    full.businessRegistrationId = "HRB 12345 B";
    full.eInvoiceProfile = EInvoiceProfile::xrechnung;
    full.deliveryDate = "2025-03-03";
    full.servicePeriodStart = "2025-02-01";
    full.servicePeriodEnd = "2025-02-28";
    full.businessEndpointId = "0417865904";
    full.businessEndpointScheme = "0208";
    full.clientEndpointId = "FR12345678901";
    full.clientEndpointScheme = "9957";
    full.documentType = DocumentKind::creditNote;
    full.precedingInvoiceNumber = "INV-0041";
    full.precedingInvoiceDate = "2025-02-27";
    EXPECT_EQ(normalisedCopy(full, clock), full);
    // A date that is not one reads as none; an unknown profile as Factur-X.
    const InvoiceDocument odd = documentFromJson(
        *parseJsonText(R"({"deliveryDate":"3 March","servicePeriodEnd":20250228,"eInvoiceProfile":"peppol"})"), clock);
    EXPECT_EQ(odd.deliveryDate, "");
    // The JSON holds the number 20250228 here: a value of the wrong type is dropped, even when its
    // digits would spell a date.
    EXPECT_EQ(odd.servicePeriodEnd, "");
    EXPECT_EQ(odd.eInvoiceProfile, EInvoiceProfile::facturX);

    // One JSON text with its own set of expectations, since each case looks at different fields of
    // the document read from it.
    struct Case
    {
        const char *json;
        std::function<void(const InvoiceDocument &)> check;
    };
    const Case cases[] = {
        {R"({"eInvoice":"yes","businessCountry":" de ","clientCountry":"Germany"})",
         [](const InvoiceDocument &d) {
             // Only a JSON boolean turns the switch on; the string "yes" leaves it off.
             EXPECT_FALSE(d.eInvoice);
             // Country codes are trimmed and put in capitals on reading, so " de " is stored as
             // "DE".
             EXPECT_EQ(d.businessCountry, "DE");
             EXPECT_EQ(d.clientCountry, "GE"); // capped at two letters; validation judges it
         }},
        {R"({"eInvoice":true,"businessVatId":42,"zeroRateCategory":"Exempt","buyerReference":"  R-1  "})",
         [](const InvoiceDocument &d) {
             EXPECT_TRUE(d.eInvoice);
             EXPECT_EQ(d.businessVatId, "");
             // The name has to match exactly: "Exempt" with a capital is not recognised, and the
             // category falls back to zeroRated.
             EXPECT_EQ(d.zeroRateCategory, ZeroRateCategory::zeroRated);
             EXPECT_EQ(d.buyerReference, "R-1");
         }},
        {R"({"zeroRateCategory":"reverseCharge","businessCity":"x\u0301yzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"})",
         [](const InvoiceDocument &d) {
             EXPECT_EQ(d.zeroRateCategory, ZeroRateCategory::reverseCharge);
             EXPECT_EQ(d.businessCity.size(), 81u); // 80 characters, one of them two bytes
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        // The parse result is dereferenced unchecked, so each text in the table has to be valid
        // JSON; what is lenient is the reading of the fields, not the parser.
        c.check(documentFromJson(*parseJsonText(c.json), clock));
    }
}

TEST(EInvoiceFields, UnitCodes)
{
    // A blank unit gives C62, a known word gives its code whatever its capitals or closing full
    // stop ("STK" and "Stk." both give H87), and a listed code stands for itself. std::nullopt
    // means that no code was found, which validation of an e-invoice reports under "items", as the
    // "Kiste" row in the next test shows.
    const std::pair<const char *, std::optional<std::string>> cases[] = {
        {"", "C62"},
        {"  ", "C62"},
        {"h", "HUR"},
        {"Hours", "HUR"},
        {"day", "DAY"},
        {"pcs", "H87"},
        {"pcs.", "H87"},
        {"kg", "KGM"},
        {"KGM", "KGM"},
        {"E48", "E48"},
        {"C62", "C62"},
        {"Kiste", std::nullopt},
        {"k", std::nullopt},
        {"12", std::nullopt},
        {"ABCD", std::nullopt},
        // Codes come from the code list: PCE looks like one and is not; STK
        // is one (a stick of cigarettes), typed it means the German pieces.
        {"PCE", std::nullopt},
        {"QQQ", std::nullopt},
        {"STK", "H87"},
        {"Stk.", "H87"},
        {"St\u00fcck", "H87"},
        {"XBX", "XBX"},
        {"LS", "LS"},
    };
    for (const auto &[unit, code] : cases)
        EXPECT_EQ(unitCode(unit), code) << '"' << unit << '"';
}

// validateDocument returns one issue at most, the first it finds, so these cases fix the order of
// the checks as well as their content. A case that is to reach a late check must satisfy the
// earlier ones.
TEST(EInvoiceFields, ValidationAsksForWhatEn16931MakesMandatory)
{
    const FixedClock clock(test::pinnedNow());
    struct Case
    {
        const char *what;
        std::function<void(InvoiceDocument &)> change;
        // The field of the first issue, or std::nullopt when the changed document is to pass.
        std::optional<std::string> field;
    };
    const Case cases[] = {
        {"complete", [](auto &) {}, std::nullopt},
        {"switch off asks for nothing", [](auto &d) { d = sampleDocument(FixedClock(test::pinnedNow())); },
         std::nullopt},
        {"an estimate is never an e-invoice",
         [](auto &d) {
             // The country is cleared as well, which would be an issue on an invoice: passing
             // shows that the e-invoice checks are left out for an estimate, switch or no switch.
             d.documentType = DocumentKind::estimate;
             d.businessCountry.clear();
         },
         std::nullopt},
        {"ordinary checks come first",
         [](auto &d) {
             // Two things are missing at once. The client's name is reported and the country is
             // not, which proves the order of the two checks.
             d.clientName.clear();
             d.businessCountry.clear();
         },
         "clientName"},
        {"no seller country", [](auto &d) { d.businessCountry.clear(); }, "businessCountry"},
        {"a country that is not a code", [](auto &d) { d.businessCountry = "UK"; }, "businessCountry"},
        {"no seller VAT identifier", [](auto &d) { d.businessVatId = " "; }, "businessVatId"},
        {"VAT identifier without a country", [](auto &d) { d.businessVatId = "123456789"; }, "businessVatId"},
        {"Greece writes EL", [](auto &d) { d.businessVatId = "EL123456789"; }, std::nullopt},
        {"no buyer country", [](auto &d) { d.clientCountry.clear(); }, "clientCountry"},
        {"reverse charge needs the buyer's VAT identifier",
         [](auto &d) {
             // The rate has to be 0 for the category to count. The next case sets the same
             // category, leaves the sample's rates alone and passes without the buyer's VAT
             // identifier.
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::reverseCharge;
         },
         "clientVatId"},
        {"a category only matters for 0 % rows", [](auto &d) { d.zeroRateCategory = ZeroRateCategory::reverseCharge; },
         std::nullopt},
        {"exempt needs a reason",
         [](auto &d) {
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::exempt;
         },
         "exemptionReason"},
        {"an exempt seller without a VAT identifier needs a tax number",
         [](auto &d) {
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::exempt;
             // With the reason given, the check for "exemptionReason" is satisfied and the
             // seller's identifiers are looked at next.
             d.exemptionReason = "Kleinunternehmer";
             d.businessVatId.clear();
             d.businessTaxId.clear();
             // The registration number is filled in so that the tax number is the only thing left
             // to report.
             d.businessRegistrationId = "HRB 12345 B";
         },
         "businessTaxId"},
        {"a tax number alone does not name the seller (BR-CO-26)",
         [](auto &d) {
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::exempt;
             d.exemptionReason = "Kleinunternehmer";
             d.businessVatId.clear();
             // The reverse of the case before: the tax number is there, and the registration
             // number stays unset as in the sample, so that one is reported.
             d.businessTaxId = "12/345/67890";
         },
         "businessRegistrationId"},
        {"an exempt seller with a tax number and a registration number",
         [](auto &d) {
             d.taxRate = 0;
             d.zeroRateCategory = ZeroRateCategory::exempt;
             d.exemptionReason = "Kleinunternehmer";
             d.businessVatId.clear();
             d.businessTaxId = "12/345/67890";
             d.businessRegistrationId = "HRB 12345 B";
         },
         std::nullopt},
        {"a unit without a code", [](auto &d) { d.items[1].unit = "Kiste"; }, "items"},
    };
    for (const Case &c : cases) {
        // Built anew for each case, because the changes overwrite fields in place.
        InvoiceDocument d = eInvoice(clock);
        c.change(d);
        const auto issue = validateDocument(d);
        // The issue is reduced to an optional field name, so a missing issue and a wrong field
        // fail in the same comparison and the message prints both sides.
        EXPECT_EQ(issue ? std::optional(issue->field) : std::nullopt, c.field) << c.what;
    }
}

// The switch decides whether amounts are rounded before or after they are added. In an e-invoice
// each 0.005 becomes 0.01 first and three rows make 0.03; otherwise the sum 0.015 is rounded once,
// to 0.02.
TEST(EInvoiceFields, RowsCountInWholeCentsOnlyInAnEInvoice)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument d = eInvoice(clock);
    d.taxRate = 0;
    d.discountRate = 0;
    // 0.005 each: summed exactly they make 0.02, in cents 0.03.
    d.items.assign(3, LineItem{"Sticker", 1, 0.005});
    EXPECT_EQ(computeTotals(d).subtotal, 0.03);
    d.eInvoice = false;
    EXPECT_EQ(computeTotals(d).subtotal, 0.02);
}

TEST(EInvoiceFields, XRechnungAsksForWhatItNeedsByField)
{
    const FixedClock clock(test::pinnedNow());
    // Returns a new document with everything the XRechnung profile asks for, so each use below can
    // blank one field without affecting the next.
    const auto complete = [&] {
        InvoiceDocument d = eInvoice(clock);
        d.eInvoiceProfile = EInvoiceProfile::xrechnung;
        d.businessPhone = "+49 30 5550 1234";
        d.businessEmail = "rechnung@lindenhof.example";
        d.businessPostcode = "10435";
        d.businessCity = "Berlin";
        d.clientEmail = "rechnungseingang@ba-mitte.example";
        d.clientPostcode = "10178";
        d.clientCity = "Berlin";
        d.buyerReference = "11-0100001-32";
        d.iban = "DE89370400440532013000";
        return d;
    };
    // The starting point has to pass, or an issue found in the loop could not be put down to the
    // field blanked there.
    EXPECT_EQ(validateDocument(complete()), std::nullopt);
    // Pointers to members let one loop blank each text field in turn; the string beside each is
    // the name the issue must carry.
    const std::pair<std::string InvoiceDocument::*, const char *> fields[] = {
        {&InvoiceDocument::businessPhone, "businessPhone"},
        {&InvoiceDocument::businessEmail, "businessEmail"},
        {&InvoiceDocument::businessPostcode, "businessPostcode"},
        {&InvoiceDocument::businessCity, "businessCity"},
        {&InvoiceDocument::clientEmail, "clientEmail"},
        {&InvoiceDocument::clientPostcode, "clientPostcode"},
        {&InvoiceDocument::clientCity, "clientCity"},
        {&InvoiceDocument::buyerReference, "buyerReference"},
        {&InvoiceDocument::iban, "iban"},
    };
    for (const auto &[member, key] : fields) {
        InvoiceDocument d = complete();
        d.*member = "";
        const auto issue = validateDocument(d);
        // ASSERT ends the test when there is no issue, which keeps the next line from
        // dereferencing an empty optional.
        ASSERT_TRUE(issue) << key;
        EXPECT_EQ(issue->field, key);
    }
    InvoiceDocument d = complete();
    d.businessPhone = "call us"; // a contact number has digits
    // The phone is filled in, so this is not the check for a missing value: "call us" fails
    // because it has no digit.
    EXPECT_EQ(validateDocument(d)->field, "businessPhone");
    // Factur-X asks for none of them.
    d.eInvoiceProfile = EInvoiceProfile::facturX;
    d.buyerReference.clear();
    d.clientEmail.clear();
    // The phone still reads "call us" from above, so passing here also shows that Factur-X does
    // not judge the contact number.
    EXPECT_EQ(validateDocument(d), std::nullopt);
}

// Both ends or neither: a missing end is reported under its own name, and a period in the wrong
// order under its end. Equal dates are a valid period of one day.
TEST(EInvoiceFields, ServicePeriodHasBothEndsInOrder)
{
    const FixedClock clock(test::pinnedNow());
    const struct
    {
        const char *start, *end;
        std::optional<std::string> field;
    } cases[] = {
        {"", "", std::nullopt},
        {"2025-02-01", "2025-02-28", std::nullopt},
        {"2025-02-01", "2025-02-01", std::nullopt},
        {"2025-02-01", "", "servicePeriodEnd"},
        {"", "2025-02-28", "servicePeriodStart"},
        {"2025-03-01", "2025-02-28", "servicePeriodEnd"},
    };
    for (const auto &c : cases) {
        // The plain sample, without setting the e-invoice switch: the period is checked on
        // ordinary documents too.
        InvoiceDocument d = sampleDocument(clock);
        d.servicePeriodStart = c.start;
        d.servicePeriodEnd = c.end;
        const auto issue = validateDocument(d);
        EXPECT_EQ(issue ? std::optional(issue->field) : std::nullopt, c.field) << c.start << " " << c.end;
    }
}

// The counterpart of the 0.005 rows above: where a row already comes to whole cents, rounding it
// early moves nothing. "Prints" is 200 × 1.35 = 270.00, less 10 % = 243.00, the same with the
// switch on or off.
TEST(EInvoiceFields, TotalsOfWholeCentRowsDoNotDependOnTheSwitch)
{
    const FixedClock clock(test::pinnedNow());
    // The large rows probe precision. 999999 × 1000000000 is about 10^15, or 10^17 in cents, which
    // is beyond 2^53, where a double can no longer hold each whole number.
    const std::vector<std::vector<LineItem>> tables = {
        {{"Turbine", 2, 600000000}},                                        // a row above the largest rate
        {{"Plant", 999999, 1000000000}},                                    // the largest row there is
        {{"Hours", 12.5, 85}, {"Prints", 200, 1.35, 7, 10, "pcs"}},         // rates and a row discount
        {{"A", 3, 333333333.33}, {"B", 7, 999999999.99, std::nullopt, 50}}, // discounted above the largest rate
    };
    for (const auto &items : tables) {
        InvoiceDocument d = eInvoice(clock);
        d.items = items;
        d.taxRate = 19;
        d.discountRate = 2.5;
        const Totals on = computeTotals(d);
        d.eInvoice = false;
        // The whole Totals value is compared, so tax, discount and the other sums must agree, not
        // the subtotal alone.
        EXPECT_EQ(on, computeTotals(d)) << items.front().description;
    }
}

TEST(EInvoiceFields, AnEInvoiceStatesAtMostTwoDecimals)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument d = eInvoice(clock);
    d.taxRate = 0;
    d.discountRate = 0;
    // Yen are whole in both; dinars have two decimals in an e-invoice, as
    // EN 16931 amounts do, three on an ordinary page.
    d.currency = "JPY";
    d.items.assign(2, LineItem{"Session", 3, 1499.5});
    // 3 × 1499.5 = 4498.5 is stated as 4499 on each row. Rounding only the sum would give 8997.
    EXPECT_EQ(computeTotals(d).subtotal, 8998); // 4499 + 4499, each as stated
    d.currency = "KWD";
    d.items.assign(1, LineItem{"Stamp", 1, 1.235});
    EXPECT_EQ(computeTotals(d).subtotal, 1.24);
    d.eInvoice = false;
    EXPECT_EQ(computeTotals(d).subtotal, 1.235);
}

TEST(EInvoiceFields, PageAddressAddsPostcodeCityAndACountryAbroad)
{
    // An empty document instead of the sample, so the printed address holds nothing but what is
    // set here.
    InvoiceDocument d;
    d.businessAddress = "Kastanienallee 12\n";
    d.clientAddress = "12 rue de la Paix";
    // The second argument picks the party: false for the business, true for the client. With no
    // postcode, town or country set, even the typed line break at the end is kept.
    EXPECT_EQ(postalAddress(d, false), "Kastanienallee 12\n"); // nothing new: as typed
    d.businessPostcode = "10435";
    d.businessCity = "Berlin";
    d.businessCountry = "DE";
    d.clientCity = "Paris";
    // The typed line break is not doubled when the place line is added. The seller's country is
    // set but not printed, because the client has none to differ from.
    EXPECT_EQ(postalAddress(d, false), "Kastanienallee 12\n10435 Berlin");
    d.clientCountry = "FR";
    // Now the two countries differ, so each party's address closes with its own country code.
    EXPECT_EQ(postalAddress(d, false), "Kastanienallee 12\n10435 Berlin\nDE");
    EXPECT_EQ(postalAddress(d, true), "12 rue de la Paix\nParis\nFR");
    d.clientAddress.clear();
    d.clientCountry = "DE";
    // Both parties are in DE again, so the country line goes, and an empty street leaves no blank
    // line above the town.
    EXPECT_EQ(postalAddress(d, true), "Paris");
}

// With the fields, postcode and town are printed once, from them, in the
// order of the party's country; typed lines that only repeat them go.
TEST(EInvoiceFields, PageAddressPrintsPostcodeAndTownOnceInTheCountrysOrder)
{
    struct Case
    {
        std::string typed, postcode, city, country, printed;
    };
    // The second case loses two typed lines: "Berlin, 10435", although its order and comma differ
    // from the printed form, and "de", which repeats the country in small letters. The GB case
    // puts the postcode on a line of its own below the town, the US case behind the town on the
    // same line.
    const std::vector<Case> cases = {
        {"Kastanienallee 12\n10435 Berlin", "10435", "Berlin", "DE", "Kastanienallee 12\n10435 Berlin"},
        {"Kastanienallee 12\nBerlin, 10435\nde", "10435", "Berlin", "DE", "Kastanienallee 12\n10435 Berlin"},
        {"Kastanienallee 12\nBerlin", "10435", "Berlin", "DE", "Kastanienallee 12\n10435 Berlin"},
        {"10 Downing Street\nLondon SW1A 2AA", "SW1A 2AA", "London", "GB", "10 Downing Street\nLondon\nSW1A 2AA"},
        {"350 Fifth Avenue", "10118", "New York", "US", "350 Fifth Avenue\nNew York 10118"},
        {"12 rue de la Paix", "75002", "Paris", "FR", "12 rue de la Paix\n75002 Paris"},
        // A line that holds more than the place stays: it is the street's.
        {"Berliner Str. 5", "10435", "Berlin", "DE", "Berliner Str. 5\n10435 Berlin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        InvoiceDocument d;
        d.businessAddress = c.typed;
        d.businessPostcode = c.postcode;
        d.businessCity = c.city;
        d.businessCountry = c.country;
        // Both parties get the same country, which keeps the country line out of the expected
        // text.
        d.clientCountry = c.country;
        EXPECT_EQ(postalAddress(d, false), c.printed);
    }
}

TEST(EInvoiceFields, TheNextDocumentKeepsTheSendersEInvoiceData)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument d = eInvoice(clock);
    d.businessCity = "Berlin";
    d.clientVatId = "FR12345678901";
    d.buyerReference = "R-1";
    const InvoiceDocument next = nextDocumentFrom(d, clock);
    EXPECT_TRUE(next.eInvoice);
    EXPECT_EQ(next.businessCountry, "DE");
    EXPECT_EQ(next.businessCity, "Berlin");
    EXPECT_EQ(next.businessVatId, "DE123456789");
    // The client's side starts empty, the buyer reference included, since it belongs to the last
    // recipient; the fields checked above describe the sender and carry over.
    EXPECT_EQ(next.clientCountry, "");
    EXPECT_EQ(next.clientVatId, "");
    EXPECT_EQ(next.buyerReference, "");
}

TEST(EInvoiceFields, ElectronicAddressesAreCheckedByTheirScheme)
{
    const FixedClock clock(test::pinnedNow());
    struct Case
    {
        const char *scheme;
        const char *id;
        bool ok;
    };
    // Identifier and scheme are judged together: the same digits pass under "0208" and fail
    // without a scheme, and a scheme without an identifier fails as well. The failing "0088" row
    // differs from the passing one in its last digit only.
    const Case cases[] = {
        {"0208", "0417865904", true},     {"0208", "0417865905", false}, // a check digit mistyped
        {"0208", "BE0417865904", false},  {"0088", "4000001000005", true},
        {"0088", "4000001000006", false}, {"9930", "DE123456789", true},
        {"9930", "FR12345678901", false}, {"EM", "ap@example.com", true},
        {"EM", "example.com", false},     {"1234", "X", false}, // no such scheme
        {"", "0417865904", false},        {"0208", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + ":" + c.id);
        InvoiceDocument d = eInvoice(clock);
        d.clientEndpointScheme = c.scheme;
        d.clientEndpointId = c.id;
        const auto issue = validateEInvoice(d);
        EXPECT_EQ(!issue, c.ok) << (issue ? issue->message : "");
        if (issue) {
            // The issue may name the scheme or the identifier, depending on which is at fault, so
            // only the common start of the two field names is checked.
            EXPECT_TRUE(issue->field.starts_with("clientEndpoint")) << issue->field;
        }
    }

    // Peppol takes a VAT identifier under its country's scheme, and no e-mail.
    InvoiceDocument d = eInvoice(clock);
    // No address is set for the seller here, so it is derived from the VAT identifier, and the
    // prefix DE leads to scheme 9930.
    EXPECT_EQ(electronicAddressOf(d, false, true), (ElectronicAddress{"9930", "DE123456789"}));
    EXPECT_EQ(validatePeppol(d)->field, "clientEndpointId"); // the client has no VAT identifier
    d.clientEndpointScheme = "EM";
    d.clientEndpointId = "ap@example.com";
    // The same e-mail address passes validateEInvoice in the table above; it is the Peppol check
    // that refuses it.
    EXPECT_EQ(validatePeppol(d)->field, "clientEndpointId");
    d.clientEndpointScheme = "9957";
    d.clientEndpointId = "FR12345678901";
    // An address given outright is enough: the client's VAT identifier is still empty, and the
    // document passes.
    EXPECT_EQ(validatePeppol(d), std::nullopt);
    // XRechnung delivers to the e-mails.
    d.clientEndpointId.clear();
    d.clientEndpointScheme.clear();
    // With the explicit address cleared again, the client's e-mail is used under the scheme EM.
    EXPECT_EQ(electronicAddressOf(d, true, false), (ElectronicAddress{"EM", d.clientEmail}));
}

TEST(EInvoiceFields, ACreditNoteCitesTheInvoiceItCredits)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument invoice = eInvoice(clock);
    invoice.invoiceNumber = "INV-0042";
    invoice.issueDate = "2025-03-05";
    invoice.paymentReference = "INV-0042";
    // The second argument is the last credit note number in use. Empty starts the series at
    // CN-0001; otherwise the number is counted up with its prefix and width kept, as GS-2025-0009
    // to GS-2025-0010 below.
    const InvoiceDocument first = creditNoteFrom(invoice, "", clock);
    EXPECT_EQ(first.documentType, DocumentKind::creditNote);
    EXPECT_EQ(first.invoiceNumber, "CN-0001");
    EXPECT_EQ(first.precedingInvoiceNumber, "INV-0042");
    EXPECT_EQ(first.precedingInvoiceDate, "2025-03-05");
    EXPECT_EQ(first.items, invoice.items);
    // The reference named the credited invoice, so it is not carried over, although the rows are.
    EXPECT_EQ(first.paymentReference, "");
    EXPECT_EQ(validateDocument(first), std::nullopt);
    EXPECT_EQ(creditNoteFrom(invoice, "GS-2025-0009", clock).invoiceNumber, "GS-2025-0010");

    struct Case
    {
        const char *what;
        std::function<void(InvoiceDocument &)> change;
        const char *field;
    };
    const Case cases[] = {
        {"no invoice number", [](auto &d) { d.precedingInvoiceNumber = "  "; }, "precedingInvoiceNumber"},
        {"no invoice date", [](auto &d) { d.precedingInvoiceDate.clear(); }, "precedingInvoiceDate"},
        {"the invoice after its credit note", [](auto &d) { d.precedingInvoiceDate = "2099-01-01"; },
         "precedingInvoiceDate"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes a copy of the valid credit note, so the one field it touches is the
        // only possible cause of the issue.
        InvoiceDocument d = first;
        d.eInvoice = false; // asked of every credit note
        c.change(d);
        const auto issue = validateDocument(d);
        ASSERT_TRUE(issue);
        EXPECT_EQ(issue->field, c.field);
    }
    // An unknown kind reads as an invoice; a credit note reads back as one.
    EXPECT_EQ(documentFromJson(*parseJsonText(R"({"documentType":"receipt"})"), clock).documentType,
              DocumentKind::invoice);
    EXPECT_EQ(documentFromJson(*parseJsonText(R"({"documentType":"creditNote"})"), clock).documentType,
              DocumentKind::creditNote);
}

TEST(EInvoiceFields, ACreditNoteOfChosenRowsCreditsNoMoreThanWasInvoiced)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument invoice = eInvoice(clock);
    invoice.items = {LineItem{.description = "Design", .qty = 10, .rate = 80},
                     LineItem{.description = "Print", .qty = 0.125, .rate = 400, .unit = "t"},
                     LineItem{.description = "Hosting", .qty = 12, .rate = 9, .taxRate = 7}};
    // Each chosen row is an index into the invoice's items and a quantity to credit. Descriptions
    // and quantities are returned as pairs so that order, number of rows and amounts are compared
    // in one go.
    const auto credited = [&](std::vector<CreditedRow> rows) {
        std::vector<std::pair<std::string, double>> left;
        for (const LineItem &item : creditNoteFrom(invoice, "", clock, rows).items)
            left.emplace_back(item.description, item.qty);
        return left;
    };
    using Rows = std::vector<std::pair<std::string, double>>;
    // Asked for as Hosting, then Design, and returned the other way round: the order of the choice
    // does not matter.
    EXPECT_EQ(credited({{2, 3}, {0, 10}}), (Rows{{"Design", 10}, {"Hosting", 3}})) << "in the invoice's order";
    // 5 is asked for but 0.125 was invoiced, so the quantity is lowered to that; the row is not
    // refused.
    EXPECT_EQ(credited({{1, 5}}), (Rows{{"Print", 0.125}})) << "at most what was invoiced";
    // Zero, a negative quantity, index 7 in an invoice of three rows and NaN are each skipped. The
    // NaN entry for row 2 does not block the valid entry for the same row after it.
    EXPECT_EQ(credited({{0, 0}, {1, -1}, {7, 1}, {2, std::nan("")}, {2, 2}}), (Rows{{"Hosting", 2}}))
        << "no quantity, no such row";
    // An empty choice is not the same as none given: without the last argument all rows are
    // copied, as the test before shows.
    EXPECT_EQ(credited({}), (Rows{{"", 1}})) << "nothing chosen: a blank row";
    // A row keeps its own rate, unit and discount.
    const InvoiceDocument credit = creditNoteFrom(invoice, "CN-0007", clock, {{1, 0.1}, {2, 1}});
    EXPECT_EQ(credit.invoiceNumber, "CN-0008");
    // These indexes count within the credit note: its row 0 is the invoice's row 1, "Print", and
    // its row 1 is "Hosting" with its own tax rate of 7.
    EXPECT_EQ(credit.items[0].unit, "t");
    EXPECT_EQ(credit.items[1].taxRate, 7);
    EXPECT_EQ(validateDocument(credit), std::nullopt);
}

TEST(EInvoiceFields, ACorrectiveInvoiceCitesTheInvoiceItReplaces)
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument invoice = eInvoice(clock);
    invoice.invoiceNumber = "INV-0042";
    invoice.issueDate = "2025-01-10";
    invoice.dueDate = "2025-02-09"; // 30 days
    invoice.paymentReference = "INV-0042";
    // Here the second argument is the new document's own number and is used as it is, whereas
    // creditNoteFrom takes the last number used and counts on from it.
    const InvoiceDocument corrective = correctiveInvoiceFrom(invoice, "INV-0050", clock);
    EXPECT_EQ(corrective.documentType, DocumentKind::correctiveInvoice);
    EXPECT_EQ(corrective.invoiceNumber, "INV-0050");
    EXPECT_EQ(corrective.precedingInvoiceNumber, "INV-0042");
    EXPECT_EQ(corrective.precedingInvoiceDate, "2025-01-10");
    EXPECT_EQ(corrective.issueDate, todayIsoDate(clock));
    // The payment term is kept, not the date: 10 January to 9 February is 30 days, and these are
    // added to the new issue date.
    EXPECT_EQ(corrective.dueDate, formatIsoDate(parseIsoDate(corrective.issueDate)->plusDays(30)));
    EXPECT_EQ(corrective.items, invoice.items);
    EXPECT_EQ(corrective.paymentReference, "");
    EXPECT_EQ(validateDocument(corrective), std::nullopt);
    // The first member serves twice, as the label in a failure and as the field the issue must
    // name.
    for (const auto &[what, change] : std::vector<std::pair<const char *, std::function<void(InvoiceDocument &)>>>{
             {"precedingInvoiceNumber", [](auto &d) { d.precedingInvoiceNumber.clear(); }},
             {"precedingInvoiceDate", [](auto &d) { d.precedingInvoiceDate.clear(); }},
             {"precedingInvoiceDate", [](auto &d) { d.precedingInvoiceDate = "2099-01-01"; }}}) {
        InvoiceDocument d = corrective;
        change(d);
        const auto issue = validateDocument(d);
        ASSERT_TRUE(issue) << what;
        EXPECT_EQ(issue->field, what);
    }
    // Stored under its own kind, and read back as one.
    const Json stored = documentToJson(corrective);
    EXPECT_EQ(stored["documentType"], "correctiveInvoice");
    // The whole document is compared, so a field lost or altered on the way through JSON fails
    // here, not only the kind.
    EXPECT_EQ(documentFromJson(stored, clock), corrective);
}
