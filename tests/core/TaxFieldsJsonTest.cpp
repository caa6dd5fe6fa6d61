#include "core/TaxFieldsJson.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/SampleDocument.h"

#include <gtest/gtest.h>

using namespace fennick;

namespace {
class TaxFieldsJson : public ::testing::Test
{
protected:
    FixedClock clock{test::pinnedNow()};

    InvoiceDocument read(const std::string &text) { return documentFromJson(*parseJsonText(text), clock); }
    std::string write(const InvoiceDocument &doc) { return toJsonText(documentToJson(doc)); }
};
} // namespace

TEST_F(TaxFieldsJson, DefaultsAddNoKeys)
{
    InvoiceDocument doc = sampleDocument(clock);
    const std::string before = write(doc);
    EXPECT_EQ(before.find("taxLabel"), std::string::npos);
    EXPECT_EQ(before.find("unit"), std::string::npos);
    // A row naming the document's own rate, a zero discount, an empty unit
    // and the "Tax" label are the defaults: stored as if never set.
    doc.items[1].taxRate = doc.taxRate;
    doc.items[2].discountRate = 0;
    doc.taxLabel = "Tax";
    EXPECT_EQ(write(doc), before);
}

TEST_F(TaxFieldsJson, WritesTheNewKeysAfterTheOldOnes)
{
    InvoiceDocument doc = makeDocument({.taxRate = 19, .taxLabel = "VAT"}, clock);
    doc.items = {{.description = "Consulting", .qty = 6, .rate = 120, .discountRate = 10, .unit = "h"},
                 {.description = "Book", .qty = 1, .rate = 25, .taxRate = 7}};
    const std::string text = write(doc);
    EXPECT_NE(text.find(R"("taxRate":19.0,"taxLabel":"VAT","notes":"")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("items":[{"description":"Consulting","qty":6.0,"rate":120.0,"discountRate":10.0,)"
                        R"("unit":"h"},{"description":"Book","qty":1.0,"rate":25.0,"taxRate":7.0}])"),
              std::string::npos)
        << text;
    EXPECT_EQ(read(text), doc);
}

TEST_F(TaxFieldsJson, ReadsLeniently)
{
    const std::string longUnit(500, 'u');
    const struct
    {
        const char *row;
        std::optional<double> taxRate;
        double discountRate;
        std::string unit;
    } cases[] = {
        {R"({"taxRate":"7%","discountRate":"12.5 %"})", 7, 12.5, ""},
        {R"({"taxRate":-3,"discountRate":-1})", 0, 0, ""},
        {R"({"taxRate":250,"discountRate":101})", 100, 100, ""},
        {R"({"taxRate":19})", std::nullopt, 0, ""}, // the document's rate: follows it
        {R"({"taxRate":"19.0"})", std::nullopt, 0, ""},
        {R"({"taxRate":true,"discountRate":true})", std::nullopt, 0, ""},
        {R"({"taxRate":null,"discountRate":[5]})", std::nullopt, 0, ""},
        {R"({"taxRate":"none"})", 0, 0, ""},           // a text without a number reads 0, as every rate does
        {R"({"taxRate":1e400})", std::nullopt, 0, ""}, // not a number the reader can hold: no key
        {R"({"unit":"  h  "})", std::nullopt, 0, "h"},
        {(R"({"unit":")" + longUnit + R"("})").c_str(), std::nullopt, 0, std::string(12, 'u')},
        {R"({"unit":"St\u00fcck und mehr"})", std::nullopt, 0, "St\u00fcck und me"},
        {R"({"unit":"pieces      xyz"})", std::nullopt, 0, "pieces"}, // cut, then trimmed again
        {R"({"unit":12})", std::nullopt, 0, ""},
        {R"({"unit":"   "})", std::nullopt, 0, ""},
    };
    for (const auto &c : cases) {
        const std::string text = std::string(R"({"taxRate":19,"items":[)") + c.row + "]}";
        const auto parsed = parseJsonText(text);
        if (!parsed) // 1e400 is refused by the JSON reader as a whole
            continue;
        const InvoiceDocument doc = documentFromJson(*parsed, clock);
        ASSERT_EQ(doc.items.size(), 1u) << c.row;
        EXPECT_EQ(doc.items[0].taxRate, c.taxRate) << c.row;
        EXPECT_EQ(doc.items[0].discountRate, c.discountRate) << c.row;
        EXPECT_EQ(doc.items[0].unit, c.unit) << c.row;
        // Reading what was written gives the same document again.
        EXPECT_EQ(read(write(doc)), doc) << c.row;
    }

    // A rate on some rows only: the others follow the document, also when
    // its rate changes later.
    InvoiceDocument mixed = read(R"({"taxRate":"20","items":[{"qty":1,"rate":10,"taxRate":5},{"qty":1,"rate":10}]})");
    EXPECT_EQ(mixed.items[0].taxRate, 5);
    EXPECT_EQ(mixed.items[1].taxRate, std::nullopt);
    mixed.taxRate = 21;
    EXPECT_EQ(read(write(mixed)).items[1].taxRate, std::nullopt);
    EXPECT_EQ(read(write(mixed)).items[0].taxRate, 5);

    const std::pair<const char *, const char *> labels[] = {
        {"{}", "Tax"},
        {R"({"taxLabel":"  VAT  "})", "VAT"},
        {R"({"taxLabel":""})", "Tax"},
        {R"({"taxLabel":"   "})", "Tax"},
        {R"({"taxLabel":7})", "Tax"},
        {R"({"taxLabel":"MwSt."})", "MwSt."},
        {R"({"taxLabel":"Goods and services tax, federal"})", "Goods and services t"},
    };
    for (const auto &[text, label] : labels) {
        const InvoiceDocument doc = read(text);
        EXPECT_EQ(doc.taxLabel, label) << text;
        EXPECT_EQ(read(write(doc)), doc) << text;
    }
}

TEST(CappedText, CountsCharactersNotBytes)
{
    EXPECT_EQ(cappedText("\u00e9\u00e9\u00e9\u00e9", 2), "\u00e9\u00e9");
    EXPECT_EQ(cappedText("\xff\xfe"
                         "abc",
                         3),
              "\xff\xfe"
              "a"); // stray bytes count one each
    EXPECT_EQ(cappedText("  ab  ", 12), "ab");
    EXPECT_EQ(cappedText("", 3), "");
}
