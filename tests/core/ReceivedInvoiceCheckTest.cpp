// The check of a received e-invoice: exact decimals as the rules round them,
// and each rule reporting what the file states against what it computes.
#include "core/ReceivedInvoiceCheck.h"
#include "core/Decimal.h"

#include <functional>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
// The text must be a valid decimal, because the parsed optional is dereferenced without a check.
Decimal d(const char *text)
{
    return *Decimal::parse(text);
}

// An invoice that adds up: two lines at 19 %, one at 7 %, an allowance and
// a charge, paid in part.
ReceivedInvoice cleanInvoice()
{
    ReceivedInvoice in;
    in.customization = "urn:cen.eu:en16931:2017";
    in.number = "R-1";
    in.issueDate = "2025-01-02";
    in.typeCode = "380";
    in.currency = "EUR";
    in.seller.name = "Seller";
    in.seller.address.country = "DE";
    in.buyer.name = "Buyer";
    in.buyer.address.country = "FR";
    // Quantity is 1, so the one amount serves as both net price and net amount.
    const auto line = [](const char *id, const char *amount, const char *rate) {
        ReceivedLine l;
        l.id = id;
        l.name = "Item";
        l.quantity = d("1");
        l.unitCode = "C62";
        l.netPrice = d(amount);
        l.netAmount = d(amount);
        l.taxCategory = "S";
        l.taxRate = d(rate);
        return l;
    };
    in.lines = {line("1", "100.00", "19"), line("2", "0.10", "19"), line("3", "50.00", "7")};
    ReceivedAllowanceCharge allowance;
    allowance.amount = d("10.10");
    allowance.taxCategory = "S";
    allowance.taxRate = d("19");
    ReceivedAllowanceCharge charge;
    // This flag makes the entry a charge, which is added to its tax group's base; the allowance
    // above leaves it unset and is subtracted.
    charge.charge = true;
    charge.amount = d("5.00");
    charge.taxCategory = "S";
    charge.taxRate = d("7");
    in.allowancesCharges = {allowance, charge};
    // The 19 % base is 100.00 + 0.10 - 10.10 = 90.00, with 17.10 tax; the 7 % base is 50.00 + 5.00
    // = 55.00, with 3.85 tax. A changed amount above must be matched here and in the totals.
    in.taxGroups = {{"S", d("19"), d("90.00"), d("17.10"), "", ""}, {"S", d("7"), d("55.00"), d("3.85"), "", ""}};
    // The totals follow from each other: 150.10 - 10.10 + 5.00 = 145.00, plus 17.10 + 3.85 = 20.95
    // tax gives 165.95, and less the 100 prepaid leaves 65.95.
    ReceivedTotals &t = in.totals;
    t.lineTotal = d("150.10");
    t.allowanceTotal = d("10.10");
    t.chargeTotal = d("5.00");
    t.taxExclusive = d("145.00");
    t.taxTotal = d("20.95");
    t.taxInclusive = d("165.95");
    t.prepaid = d("100");
    t.payable = d("65.95");
    return in;
}

// Flattens findings into one string, each as rule, term, then the code or stated/computed pair if
// present, closed by a semicolon. Comparing that string checks the number and order of findings as
// well as their content. No findings give an empty string.
std::string summary(const std::vector<CheckFinding> &findings)
{
    std::string text;
    for (const CheckFinding &f : findings) {
        text += f.rule + " " + f.term;
        if (!f.code.empty())
            text += " " + f.code;
        // A finding with a stated value must also carry a computed one, since both are
        // dereferenced here.
        if (f.stated)
            text += " " + f.stated->toString() + "/" + f.computed->toString();
        text += ";";
    }
    return text;
}
} // namespace

// Blanks around the number, a plus sign and leading zeros are dropped, while trailing zeros after
// the point survive in the printed form. Eighteen digits before the point are accepted and
// nineteen refused.
TEST(Decimal, ParsesWhatXmlSchemaCallsADecimalAndNothingElse)
{
    const struct
    {
        const char *text;
        const char *parsed; // nullptr: refused
    } cases[] = {
        {"1190.00", "1190.00"},
        {" -0.5\n", "-0.5"},
        {"+19", "19"},
        {".5", "0.5"},
        {"5.", "5"},
        {"000123.40", "123.40"},
        {"999999999999999999", "999999999999999999"},
        {"1000000000000000000", nullptr}, // 19 digits before the point
        {"0.1234567890123", nullptr},     // 13 after it
        {"1e3", nullptr},
        {"1,5", nullptr},
        {"", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"1.2.3", nullptr},
        {"12 3", nullptr},
    };
    for (const auto &c : cases) {
        const auto parsed = Decimal::parse(c.text);
        if (c.parsed)
            EXPECT_EQ(parsed ? parsed->toString() : "refused", c.parsed) << c.text;
        else
            EXPECT_FALSE(parsed) << c.text;
    }
}

TEST(Decimal, SumsAreExactAndRoundingIsTheRulesHalfUp)
{
    // 0.1 + 0.2 is 0.3, not 0.30000000000000004.
    EXPECT_EQ(d("0.1") + d("0.2"), d("0.3"));
    Decimal sum;
    for (int i = 0; i < 1000; ++i)
        sum += d("0.01");
    // Equality goes by value, not by the decimals written: a thousand steps of 0.01 equal a plain
    // 10. Adding binary doubles would drift away from it.
    EXPECT_EQ(sum, d("10"));
    // XPath's round(): halves go toward positive infinity, below zero too.
    const std::pair<const char *, const char *> rounded[] = {
        {"2.345", "2.35"}, {"-2.345", "-2.34"}, {"-2.346", "-2.35"}, {"2.344999", "2.34"}, {"7", "7"}};
    for (const auto &[value, expected] : rounded)
        EXPECT_EQ(d(value).round().toString(), expected) << value;
    // A rate is turned into a factor first: 7 becomes 0.07, and 55.00 * 0.07 = 3.85.
    EXPECT_EQ((d("55.00") * d("7").percent()).round().toString(), "3.85");
    EXPECT_EQ((d("-3.333") * d("3")).toString(), "-9.999");
    // The argument sets a minimum here, padding with zeros for display.
    EXPECT_EQ(d("1.50").toString(4), "1.5000");
}

// Each total is checked against the other stated figures, so one wrong total does not set off the
// whole chain. With a grand total of 1190.00, the amount due is computed as 1190.00 - 100 =
// 1090.00. An absent charge total counts as 0, so the net total becomes 150.10 - 10.10 = 140.00.
TEST(ReceivedInvoiceCheck, EachRuleReportsWhatIsStatedAgainstWhatItComputes)
{
    // The unchanged invoice must give no findings, or those in the rows below could not be put
    // down to their change.
    ASSERT_EQ(summary(checkReceivedInvoice(cleanInvoice())), "");
    const struct
    {
        const char *name;
        std::function<void(ReceivedInvoice &)> change;
        // Sums are compared exactly, but group bases and group taxes have a margin of less than
        // one unit. A line raised by 0.10 shifts its base to 90.10 and only the line sum is
        // reported; raised by 5.00, the base of 95.00 is reported too. Tax of 17.99 against 17.10
        // passes, 18.10 does not.
        const char *expected;
    } cases[] = {
        {"a line changed by less than a unit: the lines' sum, exactly",
         [](ReceivedInvoice &in) { in.lines[1].netAmount = d("0.20"); }, "BR-CO-10 BT-106 150.10/150.20;"},
        {"a line changed by more: its tax group's base too",
         [](ReceivedInvoice &in) { in.lines[1].netAmount = d("5.10"); },
         "BR-CO-10 BT-106 150.10/155.10;BR-S-08 BT-116 90.00/95.00;"},
        {"the allowance total", [](ReceivedInvoice &in) { in.totals.allowanceTotal = d("10.00"); },
         "BR-CO-11 BT-107 10.00/10.10;BR-CO-13 BT-109 145.00/145.10;"},
        {"a charge without its total", [](ReceivedInvoice &in) { in.totals.chargeTotal.reset(); },
         "BR-CO-12 BT-108 0/5.00;BR-CO-13 BT-109 145.00/140.00;"},
        {"the tax total", [](ReceivedInvoice &in) { in.totals.taxTotal = d("20.00"); },
         "BR-CO-14 BT-110 20.00/20.95;BR-CO-15 BT-112 165.95/165.00;"},
        {"the grand total", [](ReceivedInvoice &in) { in.totals.taxInclusive = d("1190.00"); },
         "BR-CO-15 BT-112 1190.00/165.95;BR-CO-16 BT-115 65.95/1090.00;"},
        {"rounding is added to the amount due",
         [](ReceivedInvoice &in) {
             // 165.95 - 100 + 0.05 = 66.00, so the amount due agrees and nothing is reported.
             in.totals.rounding = d("0.05");
             in.totals.payable = d("66.00");
         },
         ""},
        {"the tax within a unit is accepted", [](ReceivedInvoice &in) { in.taxGroups[0].taxAmount = d("17.99"); },
         "BR-CO-14 BT-110 20.95/21.84;"},
        {"the tax a unit off is not", [](ReceivedInvoice &in) { in.taxGroups[0].taxAmount = d("18.10"); },
         "BR-CO-14 BT-110 20.95/21.95;BR-CO-17 BT-117 18.10/17.10;BR-S-09 BT-117 18.10/17.10;"},
        {"an exempt group with tax",
         [](ReceivedInvoice &in) {
             // The third line and the charge both move to the exempt category, so its base stays
             // 50.00 + 5.00 = 55.00. The stated 3.85 also keeps the tax total at 20.95, which
             // leaves only the group's own tax to be reported, by two rules.
             in.lines[2].taxCategory = "E";
             in.lines[2].taxRate = d("0");
             in.allowancesCharges[1].taxCategory = "E";
             in.taxGroups[1] = {"E", d("0"), d("55.00"), d("3.85"), "Exempt", ""};
         },
         "BR-CO-17 BT-117 3.85/0;BR-E-09 BT-117 3.85/0;"},
        {"mandatory terms missing",
         [](ReceivedInvoice &in) {
             in.number.clear();
             in.buyer.name.clear();
             in.lines[0].unitCode.clear();
             // A missing amount due is reported as missing only; the rule that computes it stays
             // silent.
             in.totals.payable.reset();
         },
         "BR-02 BT-1;BR-07 BT-44;BR-15 BT-115;BR-23 BT-130;"},
        {"codes outside their lists",
         [](ReceivedInvoice &in) {
             in.typeCode = "999";
             in.currency = "EURO";
             in.seller.address.country = "XX";
             in.payment.meansCode = "80";
             in.lines[0].unitCode = "h";
             // Two lines share the same bad unit code, yet the expected text holds it once.
             in.lines[1].unitCode = "h";
         },
         "BR-CL-01 BT-3 999;BR-CL-04 BT-5 EURO;BR-CL-14 BT-40 XX;BR-CL-16 BT-81 80;BR-CL-23 BT-130 h;"},
    };
    for (const auto &c : cases) {
        ReceivedInvoice in = cleanInvoice();
        c.change(in);
        EXPECT_EQ(summary(checkReceivedInvoice(in)), c.expected) << c.name;
    }
}
