// Stored files and typed text come from outside: nothing in them may crash or
// hang the reader. Each input either reads leniently or gives a parse error.
#include "HostileImages.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/EpcQrPayload.h"
#include "core/Numbering.h"
#include "core/Validation.h"

#include "core/NumberText.h"
#include "core/StreamSafeText.h"
#include <gtest/gtest.h>
#include <limits>

using namespace fennick;
namespace hostile = fennick::test::hostile;

namespace {
const FixedClock pinnedClock{test::pinnedNow()};

// Gives nullopt both for text that does not parse and for valid JSON that is no object. The parser
// alone gets the error pointer, so a refused array such as "[]" comes back without a parse
// message.
std::optional<InvoiceDocument> readText(std::string_view text, std::string *error = nullptr)
{
    const auto parsed = parseJsonText(text, error);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return documentFromJson(*parsed, pinnedClock);
}
} // namespace

TEST(HostileInput, HugePaymentFieldsStayCheapAndTheCodeSmall)
{
    // Two letters and a million digits, a blank before each digit: 2,000,002 characters that
    // shrink to 1,000,002 once the blanks are gone.
    std::string spaced = "DE";
    for (int i = 0; i < 1'000'000; ++i)
        spaced += " 1";
    const auto doc = readText(R"({"currency":"EUR","clientName":"c","businessName":")" + std::string(2'000'000, 'n') +
                              R"(","iban":")" + spaced + R"(","paymentReference":")" + std::string(2'000'000, 'r') +
                              R"(","items":[{"description":"a","qty":1,"rate":5}]})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->iban.size(), 1'000'002u); // the blanks are gone, nothing else
    EXPECT_EQ(validateDocument(*doc)->field, "iban");
    // Just the IBAN is replaced, so the name and the reference are still two million characters
    // long when the payload is built. They come out at 70 and 140 characters; being ASCII, the
    // result is 259 bytes and the byte limit takes nothing more away.
    InvoiceDocument valid = *doc;
    valid.iban = "DE89370400440532013000";
    const auto payload = EpcQrPayload::forDocument(valid);
    ASSERT_TRUE(payload);
    EXPECT_EQ(*payload, "BCD\n002\n1\nSCT\n\n" + std::string(70, 'n') + "\nDE89370400440532013000\nEUR5.00\n\n\n" +
                            std::string(140, 'r'));
}

TEST(HostileInput, LargeTextsRead)
{
    const std::string notes(8 * 1024 * 1024, 'n');
    const auto doc = readText(R"({"notes":")" + notes + R"("})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->notes.size(), notes.size());

    // With nothing but nines the carry runs through the whole number and adds a digit, as in 999
    // to 1000. The text thus grows by one and starts with "INV-10". No built-in integer holds a
    // million digits, so the count has to work on the text.
    const std::string number = "INV-" + std::string(1'000'000, '9');
    const auto numbered = readText(R"({"invoiceNumber":")" + number + R"("})");
    ASSERT_TRUE(numbered);
    const std::string next = nextDocumentNumber(numbered->invoiceNumber);
    EXPECT_EQ(next.size(), number.size() + 1);
    EXPECT_EQ(next.substr(0, 6), "INV-10");

    const std::string digits(1'000'000, '7');
    // A million digits overflow to infinity, which reads as 0 rather than as the maximum.
    EXPECT_EQ(parseNumberPrefix(digits), std::numeric_limits<double>::infinity());
    EXPECT_EQ(readText(R"({"taxRate":")" + digits + R"("})")->taxRate, 0);
    // The same digits after a decimal point are an ordinary fraction and read as the double
    // nearest to 0.777..., however many of them there are.
    EXPECT_EQ(readNumber(std::string_view("0." + digits), 100), 0.7777777777777778);
}

TEST(HostileInput, DeepNestingIsRefusedNotRecursed)
{
    // Far beyond the 64 levels the parser accepts. A reader that used a stack frame per level
    // could exhaust the stack here instead of returning an error.
    const std::size_t depth = 1'000'000;
    std::string error;
    EXPECT_FALSE(readText(std::string(depth, '[') + std::string(depth, ']'), &error));
    // readText would turn down an array in any case, so the result above proves little by itself.
    // The word in the message shows that the depth was the reason.
    EXPECT_NE(error.find("nests"), std::string::npos) << error;
    EXPECT_FALSE(readText(R"({"items":)" + std::string(depth, '{') + "}"));
    // Brackets inside strings are text, not nesting.
    const auto doc = readText(R"({"notes":")" + std::string(depth, '[') + R"("})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->notes.size(), depth);
}

TEST(HostileInput, OddNumbersAndBytes)
{
    // Too large for a double: read leniently as 0, like any infinite value.
    const auto huge = readText(R"({"discountRate":1e400,"taxRate":-1E+999,"items":[{"qty":1e400,"rate":5e-400},)"
                               R"({"description":1e400,"qty":)" +
                               std::string(400, '9') + R"(,"rate":"1e400"}],"notes":"1e400"})");
    ASSERT_TRUE(huge);
    EXPECT_EQ(huge->discountRate, 0);
    EXPECT_EQ(huge->taxRate, 0);
    EXPECT_EQ(huge->items[0].qty, 0);
    // 5e-400 is the opposite case: too small for a double, it underflows to 0.
    EXPECT_EQ(huge->items[0].rate, 0);
    // A number where text is expected gives an empty text, not the number's digits. The quoted
    // "1e400" in the rate is treated as a number and ends at 0, while the same text in the notes
    // stays as typed.
    EXPECT_EQ(huge->items[1].description, "");
    EXPECT_EQ(huge->items[1].qty, 0);
    EXPECT_EQ(huge->items[1].rate, 0);
    EXPECT_EQ(huge->notes, "1e400");
    std::string error;
    // The bytes FF and FE occur nowhere in well-formed UTF-8. Reading refuses them, unlike
    // writing, which replaces broken bytes.
    EXPECT_FALSE(readText("{\"notes\":\"\xff\xfe\"}", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(readText("{\"notes\":\"\xed\xa0\x80\"}")); // an encoded surrogate
    // The string and the object are never closed, so the end comes after a megabyte of text.
    EXPECT_FALSE(readText("{\"notes\":\"" + std::string(1 << 20, 'x')));
    EXPECT_FALSE(readText(""));
    // This and the next input are valid JSON; readText refuses them because a stored document has
    // to be an object.
    EXPECT_FALSE(readText("[]"));
    EXPECT_FALSE(readText("\"text\""));
    // The explicit length of 8 keeps the NUL after the seven characters of the object. Without it
    // the constructor would stop at the NUL and the test would read a valid document.
    EXPECT_FALSE(readText(std::string("{\"a\":1}\0", 8)));
    // Written as escapes, a surrogate pair and a NUL are legal JSON and are accepted, in contrast
    // to the raw bytes above.
    EXPECT_TRUE(readText(R"({"notes":"\ud83d\ude00 \u0000"})"));
}

TEST(HostileInput, WritingNeverProducesUnreadableText)
{
    InvoiceDocument doc = makeDocument({}, pinnedClock);
    // C3 opens a two-byte sequence but a blank follows, and FF can open none. Either byte turns
    // into one U+FFFD, and the text around it is kept.
    doc.notes = "broken \xc3 utf-8 \xff";
    // The length of 10 counts the NUL inside; a plain literal would end after "nul". The NUL has
    // to survive the round trip.
    doc.clientName = std::string("nul\0inside", 10);
    doc.discountRate = std::numeric_limits<double>::quiet_NaN(); // the editor never stores one; still safe
    const std::string text = toJsonText(documentToJson(doc));
    const auto again = readText(text);
    ASSERT_TRUE(again) << text;
    EXPECT_EQ(again->clientName, doc.clientName);
    EXPECT_EQ(again->notes, "broken \ufffd utf-8 \ufffd");
    // JSON has no way to write NaN, so the rate cannot come back as it was and reads as 0.
    EXPECT_EQ(again->discountRate, 0);
}

TEST(HostileInput, StoredTextIsStreamSafe)
{
    const std::string acute = "\u0301", cedilla = "\u0327", cgj = "\u034F";
    struct Case
    {
        std::string in, out;
    };
    // A run may hold 30 combining marks and the surplus is dropped: 31 acutes lose one, 70000 lose
    // 69970. Three groups of 20 cedillas stay whole, as the letter before a group restarts the
    // count. After 29 acutes U+0344 would bring the count to 31, so it goes as a whole, not by
    // half.
    const Case cases[] = {
        {"", ""},
        {"Müller & Søn — ₹ 😀", "Müller & Søn — ₹ 😀"},
        {"a" + hostile::repeated(acute, 30), "a" + hostile::repeated(acute, 30)},
        {"a" + hostile::repeated(acute, 31), "a" + hostile::repeated(acute, 30)},
        {"a" + hostile::repeated(acute, 70000) + "b" + acute, "a" + hostile::repeated(acute, 30) + "b" + acute},
        // A starter ends the run; so does the grapheme joiner, which is one.
        {hostile::repeated("e" + hostile::repeated(cedilla, 20), 3),
         hostile::repeated("e" + hostile::repeated(cedilla, 20), 3)},
        {hostile::repeated(acute, 20) + cgj + hostile::repeated(acute, 20),
         hostile::repeated(acute, 20) + cgj + hostile::repeated(acute, 20)},
        // U+0344 decomposes into two marks, so it counts twice.
        {hostile::repeated(acute, 29) + "\u0344", hostile::repeated(acute, 29)},
        // ZWJ chains and bidi controls are starters: left as they are.
        {hostile::repeated("\U0001F468\u200D", 1000), hostile::repeated("\U0001F468\u200D", 1000)},
        {hostile::repeated("\u202B", 10000) + "x", hostile::repeated("\u202B", 10000) + "x"},
    };
    for (const Case &c : cases) {
        // Prints the length because an input can be well over a hundred thousand bytes.
        EXPECT_EQ(streamSafe(c.in), c.out) << c.in.size();
        EXPECT_EQ(streamSafe(c.out), c.out); // idempotent
    }

    // Every stored text passes through it, descriptions included.
    const std::string marks = "a" + hostile::repeated(acute, 1'000'000);
    const auto doc = readText(R"({"businessName":")" + marks + R"(","items":[{"description":")" + marks + R"("}]})");
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->businessName, "a" + hostile::repeated(acute, 30));
    EXPECT_EQ(doc->items[0].description, "a" + hostile::repeated(acute, 30));
}

TEST(HostileInput, ParseErrorsSayWhereAndWhatForAPerson)
{
    // Lines and columns count from 1, and columns count characters, not bytes: in {"é":,} the
    // comma is at column 6 although it is the seventh byte. A text that ends too early is reported
    // one column past its end, so "[1,2" gives column 5.
    const struct
    {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "the text is empty"},
        {" \n ", "the text is empty"},
        {"not json", "line 1, column 1: unexpected \u201cnot\u201d"},
        {"{\"a\":1,}", "line 1, column 8: unexpected \u201c}\u201d (expected a key in double quotes)"},
        {"{\n  \"a\" 1}", "line 2, column 7: unexpected number (expected \":\")"},
        {"[1,2", "line 1, column 5: the text ends too early (expected \"]\")"},
        {"{\"a\":\"x\ny\"}", "line 1, column 8: a string is broken: a line break or control character must be "
                             "written as an escape (such as \\n)"},
        {"{\"a\":tru}", "line 1, column 6: unexpected \u201ctru\u201d"},
        {"{\"a\":1}x", "line 1, column 8: unexpected \u201cx\u201d (expected the end of the text)"},
        {"{\"a\":\"\xff\"}", "line 1, column 7: a string is broken: ill-formed UTF-8 byte"},
        {"{\"\u00e9\":,}", "line 1, column 6: unexpected \u201c,\u201d (expected a value)"},
        {std::string(65, '['), "line 1, column 65: nests more than 64 levels deep"},
        {std::string("{\n\0}", 4), "line 2, column 1: the text holds a NUL byte"},
    };
    for (const auto &c : cases) {
        std::string error;
        // Calls the parser directly, since the messages concern the text and not what a document
        // may contain.
        EXPECT_FALSE(parseJsonText(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.message) << c.text;
        // That is the prefix of the JSON library's own exception texts, which must not leak into a
        // message meant for a person.
        EXPECT_EQ(error.find("json.exception"), std::string::npos);
    }
}
