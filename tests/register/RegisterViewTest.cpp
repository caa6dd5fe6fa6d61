// What the documents screen shows of the register: statuses, amounts typed
// and written, search, filters, order, totals per currency and the CSV.
#include "register/RegisterView.h"
#include "RegisterTestSupport.h"
#include "register/DocumentStatus.h"
#include "register/RegisterCsv.h"

#include <gtest/gtest.h>

using namespace fennick;

namespace {
// The cast assigns just the summary part of the row; state and paid are then set here, and the
// row's other fields keep their defaults until a test sets them.
RegisterRow rowOf(const RegisterRecord &record, RegisterState state = RegisterState::issued, std::int64_t paid = 0)
{
    RegisterRow row;
    static_cast<RegisterSummary &>(row) = record.summary;
    row.state = state;
    row.paid = paid;
    return row;
}

// The view holds positions, not rows, so `rows` must be the same list, in the same order, that the
// view was made from.
std::vector<std::string> numbers(const std::vector<RegisterRow> &rows, const RegisterView &view)
{
    std::vector<std::string> shown;
    for (const std::size_t i : view.shown)
        shown.push_back(rows[i].number);
    return shown;
}
} // namespace

// The cases fix which rule wins: a draft or cancelled document ignores its due date, full payment
// beats overdue, and overdue beats both sent and partly paid.
TEST(DocumentStatus, FollowsStateSendingPaymentsAndToday)
{
    RegisterRow row = rowOf(test::invoiceRecord("a", "A", 100)); // 100.00, due 2025-03-15
    struct Case
    {
        RegisterState state;
        // In hundredths, against the 10000 owed: 1 is a part payment, and 12000 is more than the
        // total, which still counts as paid.
        std::int64_t paid;
        const char *sent;
        const char *today;
        DocumentStatus expected;
    };
    const Case cases[] = {
        {RegisterState::draft, 0, "", "2025-04-01", DocumentStatus::draft},
        {RegisterState::issued, 0, "", "2025-03-15", DocumentStatus::issued}, // due today is not overdue
        {RegisterState::issued, 0, "2025-03-02", "2025-03-10", DocumentStatus::sent},
        {RegisterState::issued, 0, "2025-03-02", "2025-03-16", DocumentStatus::overdue},
        {RegisterState::issued, 1, "", "2025-03-10", DocumentStatus::partlyPaid},
        {RegisterState::issued, 1, "", "2025-03-16", DocumentStatus::overdue},
        {RegisterState::issued, 10000, "", "2025-03-16", DocumentStatus::paid},
        {RegisterState::issued, 12000, "", "2025-03-16", DocumentStatus::paid},
        {RegisterState::cancelled, 0, "", "2025-04-01", DocumentStatus::cancelled},
    };
    for (const Case &c : cases) {
        // The one row is reused, so each case sets all three fields; one left out would carry over
        // from the case before.
        row.state = c.state;
        row.paid = c.paid;
        row.sentDate = c.sent;
        EXPECT_EQ(statusOf(row, c.today), c.expected) << c.paid << " " << c.today;
    }
    for (const DocumentStatus status : allStatuses)
        EXPECT_EQ(statusFromKey(statusKey(status)), status);
}

TEST(RegisterAmounts, AreReadAndWrittenInMinorUnits)
{
    // A comma or a point may separate the decimals, and blanks around the number are ignored.
    // Decimals beyond the currency's digits are refused instead of rounded: 1.234 is 1234 with
    // three digits and nothing with two. Sixteen nines are refused even in hundredths, although
    // 999999999999999900 would fit 64 bits.
    const struct
    {
        const char *typed;
        int digits;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"12.5", 2, 1250},
        {"12,50", 2, 1250},
        {" 1234 ", 2, 123400},
        {".5", 2, 50},
        {"7", 0, 7},
        {"1.234", 3, 1234},
        {"1.234", 2, {}},
        {"1.2.3", 2, {}},
        {"-5", 2, {}},
        {"", 2, {}},
        {".", 2, {}},
        {"12a", 2, {}},
        {"1e3", 2, {}},
        {"9999999999999999", 2, {}},
        // Fifteen digits fit in hundredths, not in ten-thousandths.
        {"999999999999999", 2, 99999999999999900},
        {"999999999999999", 4, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseMinorUnits(c.typed, c.digits), c.expected) << c.typed;
    EXPECT_EQ(minorUnitsText(123450, 2), "1234.50");
    // The sign cannot come from the whole part: -5 / 100 is 0, which has no sign of its own.
    EXPECT_EQ(minorUnitsText(-5, 2), "-0.05");
    EXPECT_EQ(minorUnitsText(1234, 0), "1234");
    EXPECT_EQ(minorUnitsText(7, 3), "0.007");
    EXPECT_EQ(toMinorUnits(0.1 + 0.2, 2), 30);
}

TEST(RegisterView, SearchesFiltersSortsAndTotalsPerCurrency)
{
    InvoiceDocument noted;
    noted.invoiceNumber = "INV-0003";
    noted.clientName = "Zeta GmbH";
    noted.currency = "USD";
    noted.issueDate = "2024-12-30";
    noted.dueDate = "2025-01-13";
    noted.notes = "Thanks for the ÜBERWEISUNG";
    noted.items = {LineItem{.description = "Hosting", .qty = 2, .rate = 10}};
    std::vector<RegisterRow> rows = {
        rowOf(test::invoiceRecord("a", "INV-0001", 100, 19, "Acme"), RegisterState::issued, 5000),
        rowOf(test::invoiceRecord("b", "INV-0002", 50, 0, "Büro Nord", "EUR", "2025-03-02T10:00:00.000"),
              RegisterState::draft),
        rowOf(registerRecordOf("c", "2025-01-01T10:00:00.000", noted)),
        rowOf(test::invoiceRecord("d", "INV-0004", 900, 0, "Acme"), RegisterState::cancelled),
    };
    const std::string today = "2025-03-10";
    const RegisterView all = RegisterView::make(rows, {}, {}, today);
    // Newest issue first; the same day falls back to the later save.
    EXPECT_EQ(numbers(rows, all), (std::vector<std::string>{"INV-0002", "INV-0001", "INV-0004", "INV-0003"}));
    ASSERT_EQ(all.totals.size(), 2u); // EUR, USD; the cancelled one counts nowhere
    EXPECT_EQ(all.totals[0].currency, "EUR");
    // 119.00 issued plus the 50.00 draft; the cancelled 900.00 is left out. Of the 11900 issued,
    // 5000 is paid, which leaves the 6900 outstanding below.
    EXPECT_EQ(all.totals[0].gross, 11900 + 5000);
    EXPECT_EQ(all.totals[0].tax, 1900);
    EXPECT_EQ(all.totals[0].net, 15000);
    EXPECT_EQ(all.totals[0].outstanding, 6900) << "a draft owes nothing yet";
    EXPECT_EQ(all.totals[1].currency, "USD");
    EXPECT_EQ(all.totals[1].outstanding, 2000);

    // Case is ignored beyond ASCII, as Ü and ü show. Each word must be found, but the words may be
    // in different fields: hosting is in an item, zeta in the client's name. The year is the issue
    // year, so INV-0003 counts as 2024 though it was due and saved in 2025. Filters set together
    // must all hold.
    const struct
    {
        RegisterFilter filter;
        std::vector<std::string> expected;
    } cases[] = {
        {{.search = "büro"}, {"INV-0002"}},
        {{.search = "BÜRO"}, {"INV-0002"}},
        {{.search = "überweisung"}, {"INV-0003"}},
        {{.search = "hosting zeta"}, {"INV-0003"}},
        {{.search = "hosting acme"}, {}},
        {{.search = "design"}, {"INV-0002", "INV-0001", "INV-0004"}},
        {{.search = "0004"}, {"INV-0004"}},
        {{.status = DocumentStatus::partlyPaid}, {"INV-0001"}},
        {{.status = DocumentStatus::overdue}, {"INV-0003"}},
        {{.year = 2024}, {"INV-0003"}},
        {{.client = "Acme"}, {"INV-0001", "INV-0004"}},
        {{.search = "design", .year = 2025, .client = "Acme"}, {"INV-0001", "INV-0004"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(numbers(rows, RegisterView::make(rows, c.filter, {}, today)), c.expected) << c.filter.search;

    // False sorts upwards, by the amount alone: 20.00 USD comes before 50.00 EUR, then 119.00 and
    // 900.00.
    EXPECT_EQ(numbers(rows, RegisterView::make(rows, {}, {RegisterColumn::total, false}, today)),
              (std::vector<std::string>{"INV-0003", "INV-0002", "INV-0001", "INV-0004"}));
    EXPECT_EQ(numbers(rows, RegisterView::make(rows, {}, {RegisterColumn::client, false}, today)).front(), "INV-0001");
    EXPECT_EQ(issueYears(rows), (std::vector<int>{2025, 2024}));
    EXPECT_EQ(clientNames(rows), (std::vector<std::string>{"Acme", "Büro Nord", "Zeta GmbH"}));
}

// A field with a comma, a quote or a line break is quoted, and its quotes are doubled. A text that
// starts with = gets an apostrophe in front, so a spreadsheet shows it as text. Yen has no minor
// digits, so its amounts are written as 5, not 5.00. Lines end in CR LF, while the break inside a
// client's name stays a lone LF.
TEST(RegisterCsv, IsRfc4180WithAHeaderAndGuardedFormulas)
{
    RegisterRow paid =
        rowOf(test::invoiceRecord("a", "INV-0001", 100, 19, "Acme, \"Ltd\""), RegisterState::issued, 11900);
    paid.lastPaidOn = "2025-03-09";
    paid.clientVat = "DE123456789";
    RegisterRow formula = rowOf(test::invoiceRecord("b", "=HYPERLINK(\"x\")", 5, 0, "Line\nbreak", "JPY"));
    const std::string csv = registerCsv({paid, formula}, "2025-03-10");
    EXPECT_EQ(csv, "number,kind,issue date,due date,client,client VAT identifier,currency,net,tax per rate,gross,"
                   "paid,outstanding,status,paid date\r\n"
                   "INV-0001,invoice,2025-03-01,2025-03-15,\"Acme, \"\"Ltd\"\"\",DE123456789,EUR,100.00,19%=19.00,"
                   "119.00,119.00,0.00,Paid,2025-03-09\r\n"
                   "\"'=HYPERLINK(\"\"x\"\")\",invoice,2025-03-01,2025-03-15,\"Line\nbreak\",,JPY,5,0%=0,5,0,5,"
                   "Issued,\r\n");
}
