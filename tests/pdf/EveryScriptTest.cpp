// Text in every script the fallback faces cover, as readers get it back:
// poppler's text extraction and fonts list, qpdf's checks, rendered pixels.
#include "PdfTestSupport.h"
#include "core/FixedClock.h"
#include "core/Money.h"
#include "core/SampleDocument.h"
#include "core/TaxBreakdown.h"
#include "pdf/FontFace.h"
#include "pdf/FontFallback.h"
#include "pdf/MappedFile.h"
#include "pdf/PdfComposer.h"

#include <gtest/gtest.h>
#include <libdeflate.h>
#include <set>
#include <sstream>

using namespace fennick;

namespace {
// The sample documents and the PDFs take their dates from this one instant, 09:00 UTC on 14 March
// 2025, so two composes of one document can be compared byte by byte.
const FixedClock fixedClock(std::chrono::sys_days{std::chrono::year{2025} / 3 / 14} + std::chrono::hours{9});

// The sample goes into five drawn fields: client name, client address, first item, notes and
// payee. The read-back test counts on five, so a field added or dropped here changes its
// expectation. The sample document must hold at least one item, since items[0] is used unchecked.
InvoiceDocument documentWith(const std::string &sample)
{
    InvoiceDocument doc = sampleDocument(fixedClock);
    doc.clientName = sample;
    doc.clientAddress = sample;
    doc.items[0].description = sample;
    doc.notes = sample;
    // The bank transfer block draws the payee in the same faces.
    doc.iban = "DE89370400440532013000";
    doc.payeeName = sample;
    return doc;
}

// pdftotext marks right-to-left words with embedding controls and puts line
// breaks where the drawing order turns back; neither is part of the text.
std::string readableText(const std::string &extracted)
{
    std::string out;
    bool space = false;
    for (std::size_t i = 0; i < extracted.size();) {
        const auto c = static_cast<unsigned char>(extracted[i]);
        // E2 80 AA to E2 80 AE are the UTF-8 bytes of U+202A to U+202E. The length test comes
        // first, so an E2 among the last two bytes is copied like any other byte instead of being
        // read past the end.
        if (c == 0xE2 && i + 2 < extracted.size() && static_cast<unsigned char>(extracted[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(extracted[i + 2]) >= 0xAA &&
             static_cast<unsigned char>(extracted[i + 2]) <= 0xAE)) {
            i += 3;
            continue;
        }
        // White space is only remembered here and written once a later byte follows. A run
        // therefore becomes one space, and spaces at either end vanish: " a\n\nb " gives "a b".
        if (c == ' ' || c == '\n' || c == '\f' || c == '\t') {
            space = true;
            ++i;
            continue;
        }
        if (space && !out.empty())
            out += ' ';
        space = false;
        out += extracted[i++];
    }
    return out;
}

// The search goes on after the whole match, so overlaps are not counted: "aa" is found twice in
// "aaaa". The part must not be empty, because the search would then find the same place for ever.
std::size_t occurrences(const std::string &text, const std::string &part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// A drawn text uses only the glyphs from segment.begin up to, but not including, segment.end of
// its run, so glyphs shaped but not drawn are left out. Ids from different faces end up in one
// list; only a test for 0 means the same for all of them.
std::vector<std::uint32_t> glyphsOf(const ComposedPages &composed)
{
    std::vector<std::uint32_t> glyphs;
    for (const Page &page : composed.pages) {
        for (const DrawText *text : test::textsOf(page)) {
            for (std::uint32_t i = text->segment.begin; i < text->segment.end; ++i)
                glyphs.push_back(text->segment.run->glyphs[i].glyphId);
        }
    }
    return glyphs;
}

struct Sample
{
    const char *name;
    const char *text;
    // True for a sample that Public Sans covers by itself; the test then expects no more than four
    // fonts in the PDF.
    bool publicSansOnly = false;
};
// Each text is searched for byte by byte in what readableText returns, so it may hold only single
// spaces between words and none at its ends.
const Sample samples[] = {
    {"Arabic", "شركة الأمل للتجارة"},
    {"Urdu", "پاکستان کی کمپنی"},
    {"Hebrew", "חברת השלום בע״מ"},
    {"Persian with digits", "فاکتور شماره ۱۲۳۴"},
    {"Hindi", "नमस्ते दुनिया कंपनी"},
    {"Bengali", "বাংলা কোম্পানি"},
    {"Tamil", "தமிழ் நிறுவனம்"},
    {"Thai", "บริษัท ไทย จำกัด"},
    {"Simplified Chinese", "北京科技有限公司"},
    {"Traditional Chinese", "臺北科技股份有限公司"},
    {"Japanese with kana", "株式会社カタカナとひらがな"},
    {"Korean", "한국 주식회사"},
    {"Cyrillic", "ООО «Ромашка»"},
    {"Greek", "Ελληνική Εταιρεία"},
    {"Vietnamese", "Công ty Tiếng Việt Ặ ỗ", true},
    {"Emoji", "🚀 👍🏽 🇵🇰 👨‍👩‍👧‍👦"},
    {"Arabic with Latin and numbers", "فاتورة رقم 123 لشركة ABC Ltd"},
};
} // namespace

TEST(EveryScript, ReadsBackWithEmbeddedSubsetsAndNoMissingGlyph)
{
    for (const Sample &sample : samples) {
        SCOPED_TRACE(sample.name);
        // The document is laid out once to look at its glyph ids and composed again below for the
        // outside tools, which cannot show that a drawn glyph was 0.
        const InvoiceDocument doc = documentWith(sample.text);
        const ComposedPages composed = layOutDocument(doc, test::testFonts());
        for (std::uint32_t glyph : glyphsOf(composed))
            ASSERT_NE(glyph, 0u) << "a missing glyph is drawn";

        const auto path = test::writeTempFile(compose(doc, test::testFonts(), fixedClock));
        // With -raw, pdftotext keeps the order of the content stream, so a field's words stay
        // together instead of being mixed with a neighbouring column.
        int status = 0;
        const std::string text =
            readableText(test::runCommand("pdftotext -raw -enc UTF-8 '" + path.string() + "' -", &status));
        ASSERT_EQ(status, 0);
        // The client name, its address, the item, the notes and the payee.
        EXPECT_GE(occurrences(text, sample.text), 5u) << text;

        const std::string fonts = test::runCommand("pdffonts '" + path.string() + "'", &status);
        ASSERT_EQ(status, 0);
        std::istringstream lines(fonts);
        std::string line;
        int faces = 0;
        // pdffonts begins with a line of headings and a line of dashes; both are skipped so that
        // only fonts are counted.
        std::getline(lines, line);
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            ++faces;
            // ... emb sub uni object ID
            std::istringstream fields(line.substr(line.find("Identity-H") + 10));
            // The line was cut after the ten characters of "Identity-H", because the type column
            // before it, such as "CID TrueType", has a space of its own. The next three words are
            // then the embedded, subset and Unicode columns.
            std::string embedded, subset, unicode;
            fields >> embedded >> subset >> unicode;
            EXPECT_EQ(embedded + subset + unicode, "yesyesyes") << line;
            EXPECT_NE(line.find('+'), std::string::npos) << "a subset tag: " << line;
        }
        // This checks both directions: a fallback sample must list more than four fonts, a Public
        // Sans sample four at most. Five fonts for the Vietnamese sample would compare true with
        // false and fail.
        EXPECT_EQ(faces > 4, !sample.publicSansOnly) << "fallback faces besides Public Sans: " << fonts;

        // qpdf gives a status other than 0 for warnings too, so a file it merely grumbles about
        // fails here. Its messages on standard error are joined in for the failure text.
        const std::string check = test::runCommand("qpdf --check '" + path.string() + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << check;
    }
}

TEST(EveryScript, LatinTextReadsNoFallbackFileAndComposesAsWithoutFallback)
{
    // With the folder cleared, this set has no fallback faces and gives the bytes to compare
    // against.
    FontSet publicSansOnly = test::testFonts();
    publicSansOnly.fallbackFolder.clear();
    // Tests share one process. Without clearing, faces or layouts left by an earlier test could
    // make the counters below report that test's work, or hide a file this one needs.
    clearCompositionCaches();
    clearLoadedFonts();
    InvoiceDocument doc = sampleDocument(fixedClock);
    doc.clientName = "Zoë Müller — “Quotes” & Co. €";
    const std::string withFallback = compose(doc, test::testFonts(), fixedClock);
    // The counters only mean something if forFolder hands back the chain that compose used. The
    // second half shows that it does: the same pointer sees the index read after another compose.
    const auto chain = FontFallback::forFolder(test::testFonts().fallbackFolder);
    EXPECT_FALSE(chain->indexRead());
    EXPECT_EQ(chain->filesOpened(), 0u);
    EXPECT_EQ(withFallback, compose(doc, publicSansOnly, fixedClock));

    // One character outside Public Sans opens the index and one family's file.
    doc.clientName += " Ж";
    // The PDF itself is not needed; composing is what makes the chain open its files.
    compose(doc, test::testFonts(), fixedClock);
    EXPECT_TRUE(chain->indexRead());
    EXPECT_EQ(chain->filesOpened(), 1u);
}

// What a reader makes of a /RunLengthDecode stream.
std::string runLengthDecoded(std::string_view data)
{
    std::string out;
    for (std::size_t i = 0; i < data.size();) {
        const auto length = static_cast<unsigned char>(data[i++]);
        if (length == 128)
            return out;
        // A length byte from 0 to 127 is followed by that many bytes plus one, taken as they are:
        // 2 copies three bytes. If the data ends early, what is there is copied and the loop ends
        // at the failure below.
        if (length < 128) {
            out.append(data.substr(i, length + 1u));
            i += length + 1u;
        } else if (i < data.size()) {
            // A length byte from 129 to 255 repeats the next byte 257 minus length times: 254
            // gives three copies.
            out.append(257u - length, data[i++]);
        }
    }
    // Reached only when the data ran out before a 128. The failure is recorded, and the bytes
    // decoded so far still go back to the caller.
    ADD_FAILURE() << "no end-of-data byte";
    return out;
}

// The table tags of a TrueType program.
std::set<std::string> tablesOf(const std::string &font)
{
    std::set<std::string> tags;
    // Shorter than the 12-byte header, there is nothing to read. The empty string that inflated
    // returns on failure thus gives an empty set, which the callers' comparisons reject.
    if (font.size() < 12)
        return tags;
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(font[at]); };
    // The number of tables is stored high byte first at offset 4. Each 16-byte record after the
    // header starts with its tag, so with 8 tables the last tag lies at 12 + 16 * 7 = 124.
    const std::size_t count = std::size_t(byte(4)) << 8 | byte(5);
    for (std::size_t i = 0; i < count && 12 + 16 * i + 4 <= font.size(); ++i)
        tags.insert(font.substr(12 + 16 * i, 4));
    return tags;
}

// rawLength must be the exact unpacked size: with no place given for the actual length, libdeflate
// reports an error when the output does not fill the buffer. Any error becomes an empty string.
std::string inflated(const FontProgram &program)
{
    std::string out(program.rawLength, '\0');
    libdeflate_decompressor *decompressor = libdeflate_alloc_decompressor();
    const auto result = libdeflate_zlib_decompress(decompressor, program.deflated.data(), program.deflated.size(),
                                                   out.data(), out.size(), nullptr);
    libdeflate_free_decompressor(decompressor);
    return result == LIBDEFLATE_SUCCESS ? out : std::string();
}

TEST(EveryScript, AFallbackFaceIsEmbeddedWithTheTablesThatDrawItAlone)
{
    const auto chain = FontFallback::forFolder(test::testFonts().fallbackFolder);
    const auto face = chain->face(chain->familyOf(U'\u0634'), 400, "");
    ASSERT_TRUE(face);
    ShapeOptions options;
    options.rightToLeft = true;
    const auto run = face->shape("شركة الأمل", options);
    // The set drops repeated glyphs and keeps them sorted, so its last element is the highest id,
    // which fixes the size of the map below.
    std::set<std::uint32_t> glyphs;
    for (const ShapedGlyph &glyph : run->glyphs)
        glyphs.insert(glyph.glyphId);
    const auto subset = face->subset(glyphs);
    const std::string program = inflated(*subset);
    // The whole set is compared, so an extra table fails as much as a lost one. There is no cmap:
    // the PDF reaches these glyphs by number, not by character.
    EXPECT_EQ(tablesOf(program),
              (std::set<std::string>{"OS/2", "glyf", "head", "hhea", "hmtx", "loca", "maxp", "post"}));

    // Its glyphs are numbered anew, and the CIDToGIDMap leads each CID (the
    // face's glyph id) to the subset's glyph of the same advance.
    const std::string map = runLengthDecoded(subset->cidToGidMap);
    // The map has two bytes for each CID from 0 to the highest one used: a highest id of 500 makes
    // 1002 bytes.
    ASSERT_EQ(map.size(), 2 * (std::size_t(*glyphs.rbegin()) + 1));
    const FontFace embedded(FontBytes::of(program));
    std::set<std::uint32_t> newIds;
    for (std::uint32_t glyph : glyphs) {
        // Entries are stored high byte first, so the bytes 1 and 4 mean glyph 260.
        const std::uint32_t id = std::uint32_t(static_cast<unsigned char>(map[2 * glyph])) << 8 |
                                 static_cast<unsigned char>(map[2 * glyph + 1]);
        EXPECT_EQ(embedded.nominalAdvance(id), face->nominalAdvance(glyph)) << glyph << " -> " << id;
        newIds.insert(id);
    }
    // Equal advances alone would let two glyphs share one new id. Equal counts rule that out, and
    // the next line makes sure that none was sent to glyph 0.
    EXPECT_EQ(newIds.size(), glyphs.size());
    EXPECT_FALSE(newIds.count(0));

    // The same file as a primary face keeps its character map, and more.
    const auto file = MappedFile::open(test::testFonts().fallbackFolder / "NotoSansArabic-Regular.ttf");
    ASSERT_TRUE(file);
    const FontFace whole(std::make_shared<const FontBytes>(FontBytes{file->bytes(), file}));
    const std::string full = inflated(*whole.subset(glyphs));
    EXPECT_TRUE(tablesOf(full).count("cmap"));
    EXPECT_LT(program.size(), full.size());
}

TEST(EveryScript, DirectionMarksEmbedNoFaceAndReadAsNothing)
{
    // CLDR's Arabic amounts and dates hold right-to-left marks; the mark
    // before the space must not become what that space glyph reads as.
    InvoiceDocument doc = sampleDocument(fixedClock);
    doc.businessName = "Acme\u200F Trading \u200Eشركة\u200F";
    doc.clientName = "\u202BZoë Client\u202C \u2067Ltd\u2069";
    const auto path = test::writeTempFile(compose(doc, test::testFonts(), fixedClock));
    int status = 0;
    const std::string fonts = test::runCommand("pdffonts '" + path.string() + "'", &status);
    ASSERT_EQ(status, 0);
    // The hyphen matters: it ends the family name, so "+NotoSansArabic-", which must be present,
    // does not match here.
    EXPECT_EQ(fonts.find("+NotoSans-"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("+NotoSansArabic-"), std::string::npos) << fonts;
    // readableText removes only U+202A to U+202E. U+200E, U+200F and the isolates U+2067 and
    // U+2069 would survive it, so the searches below do see whether the PDF gave them back.
    const std::string text =
        readableText(test::runCommand("pdftotext -raw -enc UTF-8 '" + path.string() + "' -", &status));
    EXPECT_NE(text.find("Acme Trading"), std::string::npos) << text;
    EXPECT_NE(text.find("Zoë Client Ltd"), std::string::npos) << text;
    EXPECT_EQ(text.find("\u200F"), std::string::npos) << text;
}

TEST(EveryScript, ACharacterNoFaceHasIsLeftBlank)
{
    // U+0378 is unassigned: no face has it. It is drawn as nothing, never
    // as glyph 0 (the box .notdef draws, which an archive file forbids).
    const InvoiceDocument doc = documentWith("abc \u0378 شركة");
    // glyphsOf gathers the ids of all faces, so a 0 from either the Latin or the Arabic part fails
    // the count.
    const auto glyphs = glyphsOf(layOutDocument(doc, test::testFonts()));
    EXPECT_EQ(std::count(glyphs.begin(), glyphs.end(), 0u), 0);
}

TEST(EveryScript, ArabicLettersAreJoined)
{
    // The same letters, once joined and once kept apart by zero-width
    // non-joiners: isolated forms are wider, and only the joined word has an
    // unbroken stroke along its baseline.
    const auto inkOf = [](const std::string &name) {
        InvoiceDocument doc = sampleDocument(fixedClock);
        doc.clientName = name;
        const auto path = test::writeTempFile(compose(doc, test::testFonts(), fixedClock));
        const test::Raster page = test::renderPage(path, 1, 144);
        // The client name's line in the parties block, left column.
        int left = page.width, right = 0, longestRun = 0;
        // At 144 dpi a point is two pixels, hence the factors of 2: the window covers 46 to 300
        // points across and rows 200 to 260. A change to the page layout that moves the client
        // name has to move this window too.
        for (int y = 200 * 2; y < 260 * 2; ++y) {
            int run = 0;
            for (int x = 46 * 2; x < 300 * 2; ++x) {
                // Only the low eight bits of the pixel are looked at; below half of their range
                // counts as ink, so pale edge pixels do not.
                const bool ink = (page.pixel(x, y) & 0xFF) < 0x80;
                if (ink) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
                // A pixel without ink sets the run back to 0, and each row starts anew, so the
                // longest run is one unbroken horizontal stroke.
                run = ink ? run + 1 : 0;
                longestRun = std::max(longestRun, run);
            }
        }
        // If the window held no ink, the width would be negative and both runs 0. The width
        // comparison might then pass, but 0 > 0 does not, so a blank page still fails the test.
        return std::pair{right - left, longestRun};
    };
    const auto [joinedWidth, joinedRun] = inkOf("سلسلة");
    const auto [isolatedWidth, isolatedRun] = inkOf("س\u200cل\u200cس\u200cل\u200cة");
    // The margins leave room for rendering differences: against an isolated word 100 pixels wide
    // with a stroke of 20, the joined word must be under 90 wide with a stroke over 30.
    EXPECT_LT(joinedWidth, isolatedWidth * 0.9) << joinedWidth << " vs " << isolatedWidth;
    EXPECT_GT(joinedRun, isolatedRun * 1.5) << joinedRun << " vs " << isolatedRun;
}

TEST(EveryScript, WidestAmountsStayOnOneLineInEveryTemplate)
{
    const std::string widest = formatMoney("PKR", 999999999999.99);
    // The no-break space between currency and number is part of the expected text, and the drawn
    // texts below are compared with this same string.
    ASSERT_EQ(widest, "PKR\u00a0999,999,999,999.99");
    for (TemplateStyle style : {TemplateStyle::classic, TemplateStyle::modern, TemplateStyle::minimal}) {
        SCOPED_TRACE(static_cast<int>(style));
        InvoiceDocument doc = sampleDocument(fixedClock);
        doc.templateStyle = style;
        doc.currency = "PKR";
        doc.items = {{"Widest rate", 1, 999999999999.99}, {"Largest storable amount", maxQuantity, maxRate}};
        const std::string largest = formatMoney("PKR", rowAmount(doc.items[1]));
        const ComposedPages composed = layOutDocument(doc, test::testFonts());
        int widestSeen = 0, largestSeen = 0;
        for (const DrawText *text : test::textsOf(composed.pages.at(0))) {
            const std::string value = test::textOf(*text);
            // Texts without a currency are not amounts. This also guarantees at least three
            // characters, so the size() - 3 below cannot wrap around.
            if (value.find("PKR") == std::string::npos)
                continue;
            // Every money text is drawn whole: one draw ending in its cents,
            // inside the content area, at a readable size.
            EXPECT_EQ(value.substr(value.size() - 3, 1), ".") << "a broken amount: " << value;
            // 46 + 503.2756 = 549.2756 points is the right edge of the content: the A4 width of
            // 595.2756 less a margin of 46. The 1e-6 allows for rounding in the sum.
            EXPECT_LE(text->x + text->segment.width, 46 + 503.275590551181 + 1e-6) << value;
            EXPECT_GE(text->style.size, 4.5) << value;
            if (value == widest) {
                ++widestSeen;
                // Clear of the description column.
                EXPECT_GE(text->x, 46 + 503.275590551181 - 268 - 1e-6) << value;
            }
            largestSeen += value == largest;
        }
        // An amount that was split or shortened would match neither string and leave its count at
        // 0.
        EXPECT_EQ(widestSeen, 1) << "the rate";
        EXPECT_EQ(largestSeen, 1) << "the largest amount a row can hold";
    }
}

TEST(EveryScript, LongRunsOfCombiningMarksCompose)
{
    // One base letter each from Latin, Arabic, Devanagari and Han, so the marks are tried on
    // several scripts.
    for (const char *base : {"a", "ب", "क", "北"}) {
        std::string text = base;
        for (int i = 0; i < 4000; ++i)
            text += "\u0301";
        // Ordinary text in two scripts follows the 4000 accents, so composing has to carry on
        // beyond the long run.
        text += " شركة Zoë";
        EXPECT_NO_THROW(compose(documentWith(text), test::testFonts(), fixedClock)) << base;
    }
}
