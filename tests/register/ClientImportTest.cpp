// Clients from CSV and vCard files and items from CSV: the columns and
// properties read, and a clear problem, with nothing taken, for a file that
// cannot be read.
#include "register/ClientImport.h"
#include "RegisterTestSupport.h"
#include "register/ItemImport.h"
#include "register/RegisterDatabase.h"

#include <gtest/gtest.h>

using namespace fennick;
using Problem = ClientImport::Problem;

// The header row alone decides which column feeds which field, so "Company" becomes the name,
// "ZIP" the postcode and "VAT number" the VAT id, while the unknown "Notes" column is passed over.
TEST(ClientImport, CsvColumnsAreFoundByTheirNames)
{
    // A spreadsheet's export: byte order mark, semicolons, quoted fields with
    // the separator and a line break inside, a column it does not know.
    const std::string csv = "\xEF\xBB\xBF"
                            "Company;E-Mail;Street;ZIP;City;Country;VAT number;Notes;Payment days\r\n"
                            "\"Müller; Söhne GmbH\";info@mueller.example;Hauptstraße 5;10115;Berlin;de;DE123;x;30\r\n"
                            ";nobody@example.com;;;;;;;\r\n"
                            "\"Acme \"\"West\"\"\";;;;\"San\nFrancisco\";USA;;;400\r\n"
                            "\r\n";
    // Of the four lines after the header records, the first and third become clients and the
    // second is counted as skipped. The blank last line counts as neither, which is why skipped is
    // 1 and not 2.
    const ClientImport import = ClientImport::fromFile(csv);
    ASSERT_EQ(import.problem, Problem::none);
    ASSERT_EQ(import.clients.size(), 2u);
    EXPECT_EQ(import.skipped, 1) << "the row without a name";
    const ClientRecord &mueller = import.clients[0];
    EXPECT_EQ(mueller.name, "Müller; Söhne GmbH");
    EXPECT_EQ(mueller.email, "info@mueller.example");
    EXPECT_EQ(mueller.street, "Hauptstraße 5");
    EXPECT_EQ(mueller.postcode, "10115");
    // The file has "de"; the code is stored in capitals.
    EXPECT_EQ(mueller.country, "DE");
    EXPECT_EQ(mueller.vatId, "DE123");
    EXPECT_EQ(mueller.paymentDays, 30);
    const ClientRecord &acme = import.clients[1];
    // Inside a quoted field a doubled quote stands for one quote character.
    EXPECT_EQ(acme.name, "Acme \"West\"");
    EXPECT_EQ(acme.city, "SanFrancisco") << "no line break in a one-line field";
    EXPECT_EQ(acme.country, "") << "only a two-letter code";
    // The 400 is dropped rather than cut down to a limit, and the client is still taken.
    EXPECT_EQ(acme.paymentDays, std::nullopt) << "more than a year";
}

TEST(ClientImport, VCardsGiveTheOrganisationOrTheNameAndTheAddress)
{
    // The first card has both FN and ORG, two e-mails, an escaped comma and a folded note; the
    // second has lower-case keywords, bare line feeds and a group prefix; the third has no name
    // and is skipped. The ADR literal is split after \x9F because the "e" that follows is a hex
    // digit and would be read as part of the escape.
    const std::string cards = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jane Doe\r\nORG:Nordlicht Design GmbH;Studio\r\n"
                              "EMAIL;TYPE=work:jane@nordlicht.example\r\nEMAIL:other@example.com\r\n"
                              "ADR;TYPE=work:;;Torstra\xC3\x9F"
                              "e 1\\, Hof;Berlin;;10119;DE\r\nNOTE:a long no\r\n te\r\nEND:VCARD\r\n"
                              "begin:vcard\nversion:4.0\nitem1.fn:Ann\n  Smith\nend:vcard\n"
                              "BEGIN:VCARD\nVERSION:4.0\nEMAIL:nameless@example.com\nEND:VCARD\n";
    const ClientImport import = ClientImport::fromFile(cards);
    ASSERT_EQ(import.problem, Problem::none);
    ASSERT_EQ(import.clients.size(), 2u);
    EXPECT_EQ(import.skipped, 1);
    const ClientRecord &nordlicht = import.clients[0];
    // ORG wins over FN, and only its first component is used, so "Studio" is left out.
    EXPECT_EQ(nordlicht.name, "Nordlicht Design GmbH");
    // The first EMAIL is kept; the second does not replace it.
    EXPECT_EQ(nordlicht.email, "jane@nordlicht.example");
    EXPECT_EQ(nordlicht.street, "Torstraße 1, Hof");
    EXPECT_EQ(nordlicht.city, "Berlin");
    EXPECT_EQ(nordlicht.postcode, "10119");
    EXPECT_EQ(nordlicht.country, "DE");
    // The address text is put together from the parts: street, then postcode and city on one line,
    // then country.
    EXPECT_EQ(nordlicht.address, "Torstraße 1, Hof\n10119 Berlin\nDE");
    // Unfolding removes the line break and one space, so the second space is what separates "Ann"
    // from "Smith".
    EXPECT_EQ(import.clients[1].name, "Ann Smith") << "a folded line, its group left aside";
}

TEST(ClientImport, FilesThatCannotBeReadGiveAProblemAndNoClients)
{
    struct Case
    {
        const char *what;
        std::string bytes;
        Problem problem;
    };
    // The PNG string needs its explicit length of 16, since its zero bytes would otherwise end it
    // early. A file without BEGIN:VCARD is read as a table, so the card never begun fails for its
    // header, not as a vCard. The last case is five bytes over the limit, the length of "Name\n".
    const Case cases[] = {
        {"a PNG", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), Problem::notUtf8},
        {"Latin-1 text", "Name\nM\xfcller\n", Problem::notUtf8},
        {"empty", "", Problem::noNameColumn},
        {"no name column", "Street,City\nMain St,Springfield\n", Problem::noNameColumn},
        {"an open quote", "Name,City\n\"Acme,Berlin\nBeta,Bonn\n", Problem::notCsv},
        {"only a header", "Name,City\n", Problem::empty},
        {"a card never begun", "VERSION:3.0\nFN:x\nEND:VCARD\n", Problem::noNameColumn},
        {"a card never ended", "BEGIN:VCARD\nFN:Ann\n", Problem::notVCard},
        {"too large", "Name\n" + std::string(ClientImport::maxBytes, 'a'), Problem::tooLarge},
    };
    for (const Case &c : cases) {
        const ClientImport import = ClientImport::fromFile(c.bytes);
        EXPECT_EQ(import.problem, c.problem) << c.what;
        // Rows or cards read before the problem was found must not leak out: "Ann" is not returned
        // from the card that never ends.
        EXPECT_TRUE(import.clients.empty()) << c.what;
    }
    std::string many = "Name\n";
    // The bound is inclusive, giving maxClients + 1 rows, one more than is accepted.
    for (std::size_t i = 0; i <= ClientImport::maxClients; ++i)
        many += "Client " + std::to_string(i) + "\n";
    EXPECT_EQ(ClientImport::fromCsv(many).problem, Problem::tooMany);
    EXPECT_EQ(ClientImport::fromCsv("Name,City\n\"Acme,Berlin\n").line, 2);
}

TEST(ClientImport, ImportedClientsJoinThoseOfTheSameNameAndMergeFillsWhatOneLacks)
{
    const auto path = test::registerPath("clients.sqlite");
    // A register left by an earlier run would change the counts below.
    std::filesystem::remove(path);
    RegisterDatabase db;
    ASSERT_TRUE(db.open(path).ok);
    db.saveClient({.name = "Acme Ltd", .city = "Leeds"});
    const ClientImport import =
        ClientImport::fromCsv("Name,E-mail\nacme ltd ,a@acme.example\nBeta AG,b@beta.example\n");
    // Only added clients are counted. "acme ltd " matches the stored "Acme Ltd" despite its case
    // and trailing space, so that row fills in the missing e-mail instead.
    EXPECT_EQ(db.importClients(import.clients), 1);
    auto clients = db.clients();
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0].email, "a@acme.example");
    // The first id survives and the second is removed. The list is read again afterwards because
    // the vector is not updated by the merge.
    db.mergeClients(clients[1].id, clients[0].id); // Beta AG keeps its e-mail, takes Leeds
    clients = db.clients();
    ASSERT_EQ(clients.size(), 1u);
    EXPECT_EQ(clients[0].name, "Beta AG");
    EXPECT_EQ(clients[0].email, "b@beta.example");
    EXPECT_EQ(clients[0].city, "Leeds");
    EXPECT_THROW(db.mergeClients(clients[0].id, 999), RegisterError);
}

TEST(ItemImport, ItemsWithTheirPricesUnitsRatesAndOtherLanguages)
{
    // With semicolons as separator the price may use a decimal comma, so "450,00" is 450, while
    // "12.5" is read as well. The code in brackets in "Description (de)" becomes the key of the
    // translated description.
    const std::string csv = "Description;Price;Unit;Tax rate;Description (de);Notes\n"
                            "Logo design;450,00;h;19 %;Logogestaltung;x\n"
                            "Hosting;12.5;month;;;\n"
                            ";99;;;;no description\n"
                            "Support;a lot;;150;;\n";
    const ItemImport import = ItemImport::fromCsv(csv);
    ASSERT_EQ(import.problem, ItemImport::Problem::none);
    // An unreadable price or rate does not cost the row: "Support" is taken without them. Only the
    // row lacking a description is skipped.
    ASSERT_EQ(import.items.size(), 3u);
    EXPECT_EQ(import.skipped, 1);
    EXPECT_EQ(import.items[0].unitPrice, 450);
    EXPECT_EQ(import.items[0].unit, "h");
    EXPECT_EQ(import.items[0].taxRate, 19);
    EXPECT_EQ(import.items[0].descriptions.at("de"), "Logogestaltung");
    EXPECT_EQ(import.items[1].unitPrice, 12.5);
    EXPECT_EQ(import.items[1].taxRate, std::nullopt) << "an empty rate follows the document";
    EXPECT_EQ(import.items[2].unitPrice, 0) << "a price that is no number";
    EXPECT_EQ(import.items[2].taxRate, std::nullopt) << "a rate over 100 %";

    EXPECT_EQ(ItemImport::fromCsv("Price,Unit\n1,h\n").problem, ItemImport::Problem::noDescriptionColumn);
    EXPECT_EQ(ItemImport::fromCsv("Description\n\"open\n").problem, ItemImport::Problem::notCsv);
    EXPECT_EQ(ItemImport::fromCsv("Description\n\xff\n").problem, ItemImport::Problem::notUtf8);

    const auto path = test::registerPath("items.sqlite");
    std::filesystem::remove(path);
    RegisterDatabase db;
    ASSERT_TRUE(db.open(path).ok);
    EXPECT_EQ(db.importItems(import.items), 3);
    // "logo design" matches the stored item regardless of case, so nothing is added and its price
    // goes from 450 to 500. It is found at index 1, behind "Hosting", because items() does not
    // follow the file's order.
    EXPECT_EQ(db.importItems(ItemImport::fromCsv("Description,Price\nlogo design,500\n").items), 0);
    EXPECT_EQ(db.items()[1].unitPrice, 500);
    EXPECT_EQ(db.items()[1].descriptions.at("de"), "Logogestaltung") << "kept when the file gives none";
}
