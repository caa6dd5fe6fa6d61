/*
 * Checks Swiss QR-bills from the single reference up to the stored document: check digits and IBAN
 * range, the payload text, the field that validation reports, and the JSON round trip. The
 * document tests start from swissInvoice(), a complete invoice that passes validation, and the
 * table cases each change a fresh copy, so no case depends on another. Payloads are compared as
 * whole strings joined by lines(), which makes a missing or additional empty field fail. The
 * sample's IBAN and reference belong together, so a case that changes one often has to change the
 * other.
 */
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/Iban.h"
#include "core/SwissQrPayload.h"
#include "core/SwissQrReference.h"
#include "core/Validation.h"

#include <functional>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// The creditor and debtor of the implementation guidelines' first example.
InvoiceDocument swissInvoice()
{
    const FixedClock clock(test::pinnedNow());
    InvoiceDocument doc = makeDocument({.invoiceNumber = "RE-2020-0615", .currency = "CHF"}, clock);
    doc.paymentKind = PaymentKind::swissQr;
    doc.businessName = "Robert Schneider AG";
    doc.businessStreet = "Rue du Lac";
    doc.businessBuildingNumber = "1268";
    doc.businessPostcode = "2501";
    doc.businessCity = "Biel";
    doc.businessCountry = "CH";
    doc.clientName = "Pia-Maria Rutschmann-Schnyder";
    doc.clientStreet = "Grosse Marktgasse";
    doc.clientBuildingNumber = "28";
    doc.clientPostcode = "9400";
    doc.clientCity = "Rorschach";
    doc.clientCountry = "CH";
    // The five digits after the check digits, 31999, make this a QR-IBAN. It passes validation
    // only with a QR reference; an RF reference or none is reported.
    doc.iban = "CH4431999123000889012";
    // Typed with its grouping blanks on purpose: the payload must carry the 27 digits without
    // them, while the JSON round trip must keep them.
    doc.qrReference = "21 00000 00003 13947 14300 09017";
    doc.qrMessage = "Order of 15 June 2020";
    // This text has 87 characters and the message above 21, 108 together. That leaves room under
    // the shared limit of 140, which two later cases use up.
    doc.qrBillingInformation =
        "//S1/10/10201409/11/200701/20/140.000-53/30/102673831/31/200615/32/7.7/33/7.7:8/40/0:30";
    doc.items = {{"Work", 1, 1949.75}};
    return doc;
}

// The payload written out field by field, as the guidelines list them.
std::string lines(std::initializer_list<std::string_view> fields)
{
    // Empty fields after the first still add their separator, so they keep their line, and nothing
    // follows the last field. The first field must not be empty, because the separator is added
    // only once there is text; the payloads here begin with "SPC".
    std::string out;
    for (std::string_view f : fields) {
        if (!out.empty())
            out += "\r\n";
        out += f;
    }
    return out;
}
} // namespace

TEST(SwissQrReference, QrReferenceChecks)
{
    // Blanks do not count towards the length, so the grouped form passes as the same 27 digits.
    // Texts of 26 or 28 digits and the empty text have the wrong length; 26 digits and a letter
    // have the right length but bad characters. All zeros pass, since a body of zeros has the
    // check digit 0.
    const struct
    {
        const char *text;
        SwissQrReference::Problem expected;
    } cases[] = {
        {"210000000003139471430009017", SwissQrReference::Problem::none},
        {"21 00000 00003 13947 14300 09017", SwissQrReference::Problem::none},
        {"000000000000000000000000000", SwissQrReference::Problem::none},
        {"210000000003139471430009018", SwissQrReference::Problem::checkDigit}, // the check digit changed
        {"210000000003139471430019017", SwissQrReference::Problem::checkDigit}, // a digit of the body changed
        {"120000000003139471430009017", SwissQrReference::Problem::checkDigit}, // two digits swapped
        {"21000000000313947143000901", SwissQrReference::Problem::wrongLength},
        {"2100000000031394714300090170", SwissQrReference::Problem::wrongLength},
        {"", SwissQrReference::Problem::wrongLength},
        {"21000000000313947143000901A", SwissQrReference::Problem::badCharacters},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SwissQrReference::checkQrReference(c.text), c.expected) << c.text;
    // Takes the 26 digits of the body without the check digit and returns that digit, here the 7
    // that ends the full reference.
    EXPECT_EQ(SwissQrReference::mod10Recursive("21000000000313947143000901"), 7);
    // "18 78583" with its zeros: the body ...187858, the check digit 3.
    EXPECT_EQ(SwissQrReference::mod10Recursive(std::string(20, '0') + "187858"), 3);
    // A QR reference is grouped from the right: 27 digits are five groups of five with two digits
    // left in front.
    EXPECT_EQ(SwissQrReference::grouped("210000000003139471430009017"), "21 00000 00003 13947 14300 09017");
}

TEST(SwissQrReference, CreditorReferenceChecks)
{
    // Case and blanks are ignored. "RF18" has nothing after its check digits and counts as too
    // short; 25 characters are still judged by the check digits, 26 are not. Letters in place of
    // the check digits and a hyphen in the body are bad characters, not a failed check.
    const struct
    {
        const char *text;
        SwissQrReference::Problem expected;
    } cases[] = {
        {"RF18539007547034", SwissQrReference::Problem::none},
        {"rf18 5390 0754 7034", SwissQrReference::Problem::none},
        {"RF18539007547035", SwissQrReference::Problem::checkDigit}, // the last digit changed
        {"RF19539007547034", SwissQrReference::Problem::checkDigit}, // a check digit changed
        {"RF18", SwissQrReference::Problem::wrongLength},
        {"RF18539007547034539007547", SwissQrReference::Problem::checkDigit}, // 25: the longest, judged
        {"RF185390075470345390075470", SwissQrReference::Problem::wrongLength},
        {"RFAB539007547034", SwissQrReference::Problem::badCharacters},
        {"RF18539007547-34", SwissQrReference::Problem::badCharacters},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SwissQrReference::checkCreditorReference(c.text), c.expected) << c.text;
    // The same function groups an RF reference in fours from the left, so the form of the text
    // decides the grouping.
    EXPECT_EQ(SwissQrReference::grouped("RF18539007547034"), "RF18 5390 0754 7034");
}

TEST(SwissQrReference, QrIbanIsTheInstitutionRange)
{
    // The five digits after the check digits decide: 31999 and 30808 are inside the range, 00762
    // and 32000 outside. The German IBAN has 31999 in the same place and is still refused, so the
    // country counts too.
    EXPECT_TRUE(Iban::isQrIban("CH44 3199 9123 0008 8901 2"));
    EXPECT_TRUE(Iban::isQrIban("CH2130808001234567827"));
    EXPECT_FALSE(Iban::isQrIban("CH9300762011623852957")); // 00762
    EXPECT_FALSE(Iban::isQrIban("CH5632000000000000000")); // 32000: just above
    EXPECT_FALSE(Iban::isQrIban("DE44319991230008890120"));
}

TEST(SwissQrPayload, DocumentsGiveTheExpectedBytes)
{
    const struct
    {
        const char *what;
        // Edits a fresh swissInvoice(), so expected fields that a case does not touch come from
        // there.
        std::function<void(InvoiceDocument &)> change;
        std::string expected;
    } cases[] = {
        {"the guidelines' first example: QR-IBAN, QR reference, debtor, billing information", [](auto &) {},
         lines({"SPC",
                "0200",
                "1",
                "CH4431999123000889012",
                "S",
                "Robert Schneider AG",
                "Rue du Lac",
                "1268",
                "2501",
                "Biel",
                "CH",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "1949.75",
                "CHF",
                "S",
                "Pia-Maria Rutschmann-Schnyder",
                "Grosse Marktgasse",
                "28",
                "9400",
                "Rorschach",
                "CH",
                "QRR",
                "210000000003139471430009017",
                "Order of 15 June 2020",
                "EPD",
                "//S1/10/10201409/11/200701/20/140.000-53/30/102673831/31/200615/32/7.7/33/7.7:8/40/0:30"})},
        {"euros into an IBAN with an RF reference, no debtor address, no amount",
         [](auto &d) {
             d.currency = "EUR";
             d.iban = "CH93 0076 2011 6238 5295 7";
             // The payload carries the reference in capitals and without blanks, under the type
             // SCOR instead of QRR.
             d.qrReference = "rf18 5390 0754 7034";
             // Clearing the country alone drops the debtor, name included. Its seven lines stay in
             // the payload as empty ones, so the reference type keeps its position.
             d.clientCountry = "";
             d.qrMessage = "";
             // Without billing information the payload ends at "EPD" with no line break after it,
             // whereas the empty message before "EPD" keeps its line.
             d.qrBillingInformation = "";
             // A total of zero leaves the amount line empty instead of writing "0.00".
             d.items = {{"Work", 1, 0}};
         },
         lines({"SPC",
                "0200",
                "1",
                "CH9300762011623852957",
                "S",
                "Robert Schneider AG",
                "Rue du Lac",
                "1268",
                "2501",
                "Biel",
                "CH",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "EUR",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "SCOR",
                "RF18539007547034",
                "",
                "EPD"})},
        {"no reference; the payee name; characters outside the set and line breaks",
         [](auto &d) {
             d.iban = "CH9300762011623852957";
             // Without a reference the type is NON, and the reference line stays empty.
             d.qrReference = "";
             // The payee name takes the place of the business name as creditor. The accented
             // letters stay, while the flag, two code points, turns into a single dot.
             d.payeeName = "Zoë Ștefănescu 🇨🇭 GmbH";
             // The line break has to become a blank, because line breaks separate the payload's
             // fields.
             d.businessStreet = "Chemin\ndes Fleurs";
             d.qrMessage = "Facture № 17 – merci";
             d.qrBillingInformation = "";
             // 2 times 0.125 gives 0.25. Rounding the rate to cents before multiplying would give
             // 0.26 or 0.24.
             d.items = {{"Work", 2, 0.125}};
         },
         lines({"SPC",
                "0200",
                "1",
                "CH9300762011623852957",
                "S",
                "Zoë Ștefănescu . GmbH",
                "Chemin des Fleurs",
                "1268",
                "2501",
                "Biel",
                "CH",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "0.25",
                "CHF",
                "S",
                "Pia-Maria Rutschmann-Schnyder",
                "Grosse Marktgasse",
                "28",
                "9400",
                "Rorschach",
                "CH",
                "NON",
                "",
                "Facture . 17 . merci",
                "EPD"})},
        {"the message gives way to the billing information within 140 characters",
         [](auto &d) {
             // 100 characters here and 60 of billing information make 160. The billing information
             // is kept whole and the message is cut to the 80 that remain of 140.
             d.qrMessage = std::string(100, 'm');
             d.qrBillingInformation = "//S1/10/" + std::string(52, '1');
         },
         lines({"SPC",
                "0200",
                "1",
                "CH4431999123000889012",
                "S",
                "Robert Schneider AG",
                "Rue du Lac",
                "1268",
                "2501",
                "Biel",
                "CH",
                "",
                "",
                "",
                "",
                "",
                "",
                "",
                "1949.75",
                "CHF",
                "S",
                "Pia-Maria Rutschmann-Schnyder",
                "Grosse Marktgasse",
                "28",
                "9400",
                "Rorschach",
                "CH",
                "QRR",
                "210000000003139471430009017",
                std::string(80, 'm'),
                "EPD",
                "//S1/10/" + std::string(52, '1')})},
    };
    for (const auto &c : cases) {
        InvoiceDocument doc = swissInvoice();
        c.change(doc);
        const std::optional<std::string> payload = SwissQrPayload::forDocument(doc);
        // Must be an ASSERT: the next line dereferences the payload, so the test has to stop when
        // there is none.
        ASSERT_TRUE(payload) << c.what;
        EXPECT_EQ(*payload, c.expected) << c.what;
    }
}

TEST(SwissQrPayload, OnlyQrBillInvoicesHaveOne)
{
    InvoiceDocument doc = swissInvoice();
    doc.documentType = DocumentKind::estimate;
    EXPECT_FALSE(SwissQrPayload::forDocument(doc));
    // Starts again from the full invoice, so that the payment kind is the only thing that can
    // withhold the payload.
    doc = swissInvoice();
    doc.paymentKind = PaymentKind::transfer;
    EXPECT_FALSE(SwissQrPayload::forDocument(doc));
}

TEST(SwissQrValidation, MessagesNameTheField)
{
    // The length cases lie one past their limits: 36 for a town, 71 for a street, 17 for a
    // building number. A postcode of one blank counts as missing. The last case has 60 characters
    // of message and 87 of billing information, 147 in all, which validation reports although the
    // payload would shorten the message.
    const struct
    {
        const char *what;
        std::function<void(InvoiceDocument &)> change;
        std::string field; // "" when the document passes
    } cases[] = {
        {"the guidelines' example", [](auto &) {}, ""},
        {"an IBAN with an RF reference",
         [](auto &d) {
             // IBAN and reference change together, since an RF reference needs a plain IBAN.
             d.iban = "CH9300762011623852957";
             d.qrReference = "RF18539007547034";
         },
         ""},
        {"an IBAN without reference",
         [](auto &d) {
             // Liechtenstein IBANs are accepted like Swiss ones, with letters in the account part.
             // 08810 is outside the QR-IBAN range, so the reference may be left out.
             d.iban = "LI21 0881 0000 2324 013A A";
             d.qrReference = "";
         },
         ""},
        {"Letter paper", [](auto &d) { d.pageSize = PageSize::letter; }, "pageSize"},
        {"US dollars", [](auto &d) { d.currency = "USD"; }, "currency"},
        {"no IBAN", [](auto &d) { d.iban = ""; }, "iban"},
        {"a German IBAN", [](auto &d) { d.iban = "DE89370400440532013000"; }, "iban"},
        {"an IBAN with a wrong check digit", [](auto &d) { d.iban = "CH4431999123000889013"; }, "iban"},
        {"a QR-IBAN without reference", [](auto &d) { d.qrReference = ""; }, "qrReference"},
        {"a QR-IBAN with an RF reference", [](auto &d) { d.qrReference = "RF18539007547034"; }, "qrReference"},
        {"a QR reference with a plain IBAN", [](auto &d) { d.iban = "CH9300762011623852957"; }, "qrReference"},
        {"a QR reference with a digit changed", [](auto &d) { d.qrReference = "210000000003139471430009018"; },
         "qrReference"},
        {"a QR reference one digit short", [](auto &d) { d.qrReference = "21000000000313947143000901"; },
         "qrReference"},
        {"an RF reference with a digit changed",
         [](auto &d) {
             // With the sample's QR-IBAN the RF reference would be reported for its kind; the
             // plain IBAN leaves the check digit as the only problem.
             d.iban = "CH9300762011623852957";
             d.qrReference = "RF18539007547035";
         },
         "qrReference"},
        {"an amount above the largest",
         [](auto &d) {
             d.items = {{"Work", 1, 1000000000}};
         },
         "items"},
        {"no postcode of the creditor", [](auto &d) { d.businessPostcode = " "; }, "businessPostcode"},
        {"no town of the creditor", [](auto &d) { d.businessCity = ""; }, "businessCity"},
        {"no country of the creditor", [](auto &d) { d.businessCountry = ""; }, "businessCountry"},
        {"a town of 36 characters", [](auto &d) { d.businessCity = std::string(36, 't'); }, "businessCity"},
        {"a street of 71 characters", [](auto &d) { d.clientStreet = std::string(71, 's'); }, "clientStreet"},
        {"a building number of 17", [](auto &d) { d.businessBuildingNumber = std::string(17, '1'); },
         "businessBuildingNumber"},
        {"message and billing information over 140", [](auto &d) { d.qrMessage = std::string(60, 'm'); }, "qrMessage"},
    };
    for (const auto &c : cases) {
        InvoiceDocument doc = swissInvoice();
        c.change(doc);
        const std::optional<ValidationIssue> issue = validateDocument(doc);
        // No issue is turned into the empty string, so one comparison covers passing and failing
        // cases; the message is printed only to explain a mismatch.
        EXPECT_EQ(issue ? issue->field : std::string(), c.field) << c.what << (issue ? ": " + issue->message : "");
    }
    // The table compares field names alone; this pins the wording for a failed check digit.
    InvoiceDocument doc = swissInvoice();
    doc.qrReference = "210000000003139471430009018";
    EXPECT_EQ(validateDocument(doc)->message, "Check the QR reference: its check digit does not match.");
}

TEST(SwissQrFields, StoredOnlyWhenSetAndReadBack)
{
    const FixedClock clock(test::pinnedNow());
    // A default document pays by transfer and has these texts empty, and none of that is written
    // as a key.
    const InvoiceDocument plain = makeDocument({}, clock);
    const Json stored = documentToJson(plain);
    for (const char *key : {"paymentKind", "qrReference", "qrMessage", "qrBillingInformation", "businessStreet",
                            "businessBuildingNumber", "clientStreet", "clientBuildingNumber"})
        EXPECT_FALSE(stored.contains(key)) << key;

    const InvoiceDocument doc = swissInvoice();
    const Json json = documentToJson(doc);
    EXPECT_EQ(json["paymentKind"], "swissQr");
    // Whole documents are compared, so the reference has to come back with its blanks, as typed.
    EXPECT_EQ(documentFromJson(json, clock), doc);

    // An unknown payment kind falls back to transfer and a number in place of a text reads as
    // empty; neither makes reading the document fail.
    Json odd = json;
    odd["paymentKind"] = "carrierPigeon";
    odd["businessStreet"] = 12;
    const InvoiceDocument read = documentFromJson(odd, clock);
    EXPECT_EQ(read.paymentKind, PaymentKind::transfer);
    EXPECT_EQ(read.businessStreet, "");
}
