// Documents come from files: whatever they hold, composing one either gives a
// PDF or a ComposeError, never a crash, an abort inside the shaper, or
// gigabytes of memory.
#include "HostileImages.h"
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "TestEnvironment.h"
#include "core/DocumentJson.h"
#include "core/Logo.h"
#include "core/SampleDocument.h"
#include "pdf/ComposeError.h"
#include "pdf/JpegStructure.h"
#include "pdf/PdfComposer.h"
#include "pdf/PngReader.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

using namespace fennick;
namespace hostile = fennick::test::hostile;

namespace {
const FixedClock pinnedClock{test::pinnedNow()};

// The document as the program holds it after reading the stored text.
InvoiceDocument stored(InvoiceDocument doc)
{
    return normalisedCopy(doc, pinnedClock);
}

// The process's peak resident size since the last resetPeak: the tests
// before this one in the same process (one run of the whole binary) must
// not count.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

long peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    }
    ADD_FAILURE() << "no VmHWM in /proc/self/status";
    return 0;
}
} // namespace

TEST(HostileDocument, TextsThatOnceAbortedTheShaperCompose)
{
    const struct
    {
        const char *what;
        std::string text;
    } cases[] = {
        {"70 000 acute accents", "a" + hostile::repeated("\u0301", 70000)},
        {"a million combining marks", "a" + hostile::repeated("\u0301", 1'000'000)},
        {"10 000-level embedding", hostile::repeated("\u202B", 10000) + "abc" + hostile::repeated("\u202C", 10000)},
        {"10 000-level isolates", hostile::repeated("\u2067", 10000) + "abc" + hostile::repeated("\u2069", 10000)},
        {"a joiner chain", "\U0001F468" + hostile::repeated("\u200D\U0001F468", 5000)},
        {"one long word", hostile::repeated("x", 20000)},
    };
    for (const auto &c : cases) {
        InvoiceDocument doc = sampleDocument(pinnedClock);
        doc.notes = c.text;
        // A PDF, or a block too tall for a page: both are outcomes, a crash is not.
        try {
            EXPECT_EQ(compose(stored(doc), test::testFonts(), pinnedClock).substr(0, 5), "%PDF-") << c.what;
        } catch (const ComposeError &error) {
            EXPECT_NE(std::string(error.what()).find("taller than"), std::string::npos) << c.what;
        }
    }
}

TEST(HostileDocument, MoreTextThanAnyPageHoldsIsRefusedBeforeShaping)
{
    InvoiceDocument doc = sampleDocument(pinnedClock);
    doc.notes = hostile::repeated("lorem ipsum ", 1'000'000); // 12 MB
    try {
        compose(stored(doc), test::testFonts(), pinnedClock);
        FAIL() << "composed";
    } catch (const ComposeError &error) {
        EXPECT_STREQ(error.what(), "the document holds more than 32768 characters of text");
    }
    // The most the form lets anyone type still composes as far as the budget goes.
    doc = sampleDocument(pinnedClock);
    for (LineItem &item : doc.items)
        item.description = hostile::repeated("d", 140);
    doc.notes = hostile::repeated("n", 600);
    EXPECT_NO_THROW(compose(stored(doc), test::testFonts(), pinnedClock));
}

TEST(HostileDocument, LogosThatClaimTooMuchAreLeftOut)
{
    resetPeak();
    const struct
    {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"text chunk of 1.9 GB before the data", test::hostile::pngTextClaiming2GbBeforeData()},
        {"text chunk of 1.9 GB after the data", test::hostile::pngTextClaiming2GbAfterData()},
        {"colour profile of 4 GB", test::hostile::pngProfileClaiming4Gb()},
        {"16 million pixels", test::hostile::png(4000, 4000)},
        {"JPEG of 65 500 x 65 500", test::hostile::jpegClaiming100kBy100k()},
        {"JPEG cut short",
         test::readFileBytes(std::filesystem::path(std::getenv("FENNICK_TEST_DATA")) / "logo-40x20.jpg")
             .substr(0, 600)},
    };
    for (const auto &c : cases) {
        InvoiceDocument doc = sampleDocument(pinnedClock);
        doc.logo = encodeBase64(c.bytes);
        ComposedPages composed;
        ASSERT_NO_THROW(composed = layOutDocument(stored(doc), test::testFonts())) << c.what;
        EXPECT_TRUE(composed.images.empty()) << c.what;
    }
    // A profile that inflates to 64 MB is dropped; the picture is still drawn.
    InvoiceDocument doc = sampleDocument(pinnedClock);
    doc.logo = encodeBase64(test::hostile::pngProfileInflatingTo64Mb());
    EXPECT_EQ(layOutDocument(stored(doc), test::testFonts()).images.size(), 1u);
    EXPECT_LT(peakMegabytes(), 256);
}

TEST(HostileDocument, JpegStructureNeedsItsEnd)
{
    const std::string jpeg =
        test::readFileBytes(std::filesystem::path(std::getenv("FENNICK_TEST_DATA")) / "logo-40x20.jpg");
    const auto whole = readJpegStructure(jpeg);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->width, 40);
    EXPECT_EQ(whole->height, 20);
    EXPECT_EQ(whole->components, 3);
    for (std::size_t cut : {std::size_t(3), std::size_t(40), jpeg.size() / 2, jpeg.size() - 2})
        EXPECT_FALSE(readJpegStructure(jpeg.substr(0, cut))) << cut;

    const std::string bytes = test::hostile::png(3, 2);
    PngReader png(bytes);
    ASSERT_TRUE(png.readHeader(6));
    std::string rgba(24, '\0');
    ASSERT_TRUE(png.readRgba(reinterpret_cast<unsigned char *>(rgba.data()), 12));
    EXPECT_EQ(rgba.substr(0, 4), "\x80\x80\x80\xFF");
    EXPECT_FALSE(PngReader(bytes).readHeader(5));
}
