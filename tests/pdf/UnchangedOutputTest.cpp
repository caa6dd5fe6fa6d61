// Documents that use no newer feature are stored and composed byte for byte
// as the program did before those features came. The fingerprints were taken
// from the program before them; a change that is meant to alter these files
// updates the table (the failure prints the new fingerprints). The PDF
// fingerprints were taken again once fonts were numbered by first use
// rather than by heap address: the old ones pinned where this test's
// process happened to allocate the faces; and again once letter-spaced
// headings (which every one of these pages has) came in a span of their
// own text, so that they read back as words. The stored fingerprints never
// changed.
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/Logo.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using namespace fennick;

namespace {
std::string fingerprint(std::string_view bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull; // FNV-1a
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%016llx/%zu", static_cast<unsigned long long>(hash), bytes.size());
    return text;
}
} // namespace

TEST(UnchangedOutput, DocumentsWithoutNewFeaturesStayByteForByte)
{
    const FixedClock clock(test::pinnedNow());
    struct Case
    {
        const char *name;
        std::function<void(InvoiceDocument &)> change;
        const char *storedFingerprint;
        const char *pdfFingerprint;
    };
    const Case cases[] = {
        {"sample", [](InvoiceDocument &) {}, "6e04e23359694b48/991", "93a0b9d56f688fd2/23537"},
        {"empty", [&](InvoiceDocument &d) { d = makeDocument({}, clock); }, "68e63726717824cc/455",
         "bb464d8ab6cce7bc/16201"},
        {"modern estimate in EUR with a logo",
         [](InvoiceDocument &d) {
             d.templateStyle = TemplateStyle::modern;
             d.documentType = DocumentKind::estimate;
             d.currency = "EUR";
             d.logo = encodeBase64(test::makePng(40, 20, 0x336699ff));
         },
         "da190e53db028b9c/1159", "783438684348cd67/23855"},
        {"minimal over two pages",
         [](InvoiceDocument &d) {
             d.templateStyle = TemplateStyle::minimal;
             d.items.assign(30, LineItem{"Consulting hour", 1.5, 120});
         },
         "2400831a9da38f41/2504", "9ecdada0ee791a7e/24592"},
    };
    for (const Case &c : cases) {
        InvoiceDocument doc = sampleDocument(clock);
        c.change(doc);
        const std::string stored = toJsonText(documentToJson(doc));
        const std::string pdf = compose(normalisedCopy(doc, clock), test::testFonts(), clock);
        EXPECT_EQ(fingerprint(stored), c.storedFingerprint) << c.name;
        EXPECT_EQ(fingerprint(pdf), c.pdfFingerprint) << c.name;
    }
}
