/*
 * Checks how text is broken into lines, shaped and measured for the PDF. layoutText takes a face,
 * a style, a text and a column width and gives a TextBox; its lines refer to segments, and a
 * segment refers to a range of glyphs in a shaped run. Some tests read the lines back as text
 * through lineTexts, others work out heights, widths and glyphs themselves and compare. Shaped
 * runs outlive a single call, so the tests on sharing and gaps clear the caches first.
 */
#include "pdf/TextLayout.h"
#include "PdfTestSupport.h"
#include "core/UnicodeText.h"
#include "pdf/FontFallback.h"
#include "pdf/TextItemizer.h"

#include <gtest/gtest.h>
#include <set>

using namespace fennick;

namespace {
std::shared_ptr<const FontFace> regular()
{
    return FontFace::forBytes(test::testFonts().regular);
}

// Wraps each segment in a DrawText, as for drawing, and joins the texts in the order segmentsOf
// gives. A stretch that the layout leaves as a gap has no segment, so it is absent from the
// result.
std::vector<std::string> lineTexts(const TextBox &box)
{
    std::vector<std::string> texts;
    for (const TextLine &line : box.lines) {
        std::string text;
        for (const TextSegment &segment : box.segmentsOf(line))
            text += test::textOf(DrawText{box.style, segment, 0, 0});
        texts.push_back(text);
    }
    return texts;
}
} // namespace

TEST(TextLayout, LineHeightIsTheFontsOwnPlusTheExtraLeading)
{
    const auto face = regular();
    ASSERT_EQ(face->unitsPerEm(), 2000);
    EXPECT_DOUBLE_EQ(face->lineHeightEm(), 1.175);
    const struct
    {
        // extra is the leading between two lines, size * (h - 1): for the first case 8.5 * 0.4 =
        // 3.4.
        double size, h, extra;
    } cases[] = {{8.5, 1.4, 3.4}, {8.5, 1.55, 4.675}, {7.5, 1.6, 4.5}};
    for (const auto &c : cases) {
        const TextBox box = layoutText(face, {FontWeight::regular, c.size, {}, 0, c.h}, "one\ntwo\nthree", 1000);
        EXPECT_EQ(box.lines.size(), 3u);
        // Three lines have two gaps between them, and no leading follows the last line: at size
        // 8.5 and 1.4 the box is 3 * 9.9875 + 2 * 3.4 = 36.7625 high.
        EXPECT_NEAR(box.height, 3 * 1.175 * c.size + 2 * c.extra, 1e-9) << c.size << " " << c.h;
        EXPECT_NEAR(box.lineAdvance(), 1.175 * c.size + c.extra, 1e-9);
    }
}

TEST(TextLayout, WrapsAtWordsAndBreaksWordsTooWideForTheColumn)
{
    const auto face = regular();
    const TextStyle style{FontWeight::regular, 10, {}, 0, 1.4};
    const TextBox natural = layoutText(face, style, "Brand system refinement", 1e9);
    ASSERT_EQ(natural.lines.size(), 1u);

    // One unit less than the natural width is just too narrow for the three words. The space at
    // the break shows in neither line's text.
    const TextBox wrapped = layoutText(face, style, "Brand system refinement", natural.width - 1);
    EXPECT_EQ(lineTexts(wrapped), (std::vector<std::string>{"Brand system", "refinement"}));

    const TextBox lines = layoutText(face, style, "  Indented\n\nafter a blank line", 1e9);
    EXPECT_EQ(lineTexts(lines), (std::vector<std::string>{"  Indented", "", "after a blank line"}));

    const std::string word(200, 'W');
    // The long word fits neither beside the x nor on a line of its own, so it starts on the second
    // line and is cut to the column from there.
    const TextBox broken = layoutText(face, style, "x " + word, 100);
    EXPECT_GT(broken.lines.size(), 5u);
    EXPECT_EQ(lineTexts(broken).front(), "x");
    std::string joined;
    for (std::size_t i = 1; i < broken.lines.size(); ++i) {
        EXPECT_LE(broken.lines[i].width, 100 + 1e-9);
        joined += lineTexts(broken)[i];
    }
    // Put together again, the pieces give the 200 letters: a cut loses nothing and adds no hyphen.
    EXPECT_EQ(joined, word);
}

TEST(TextLayout, LetterSpacingTurnsLigaturesOffAndWidensEveryCharacter)
{
    const auto face = regular();
    const TextBox plain = layoutText(face, {FontWeight::regular, 10, {}, 0, 1.4}, "office", 1e9);
    const TextBox spaced = layoutText(face, {FontWeight::regular, 10, {}, 1.0, 1.4}, "office", 1e9);
    const auto &plainRun = *plain.segments.at(0).run;
    const auto &spacedRun = *spaced.segments.at(0).run;
    EXPECT_LT(plainRun.glyphs.size(), 6u) << "Public Sans forms a ligature in \"office\"";
    EXPECT_EQ(spacedRun.glyphs.size(), 6u);
    double advance = 0;
    for (const ShapedGlyph &glyph : spacedRun.glyphs)
        advance += glyph.advance * 10.0 / face->unitsPerEm();
    // Spacing follows the last glyph too, hence 6 * 1.0 and not 5. The advances are in font units,
    // which the loop above scales by 10 / 2000.
    EXPECT_NEAR(spaced.width, advance + 6 * 1.0, 1e-9);
}

// The short runs between the digits of Arabic amounts and dates (a space in
// the Arabic face, the currency code and the slash in Public Sans) are
// shaped once and shared between paragraphs: each must still be drawn with
// the glyphs of its own face and weight.
TEST(TextLayout, ShortRunsSharedBetweenParagraphsKeepTheirFace)
{
    clearLayoutCaches();
    const FontSet &fonts = test::testFonts();
    const auto chain = FontFallback::forFolder(fonts.fallbackFolder);
    std::set<const FontFace *> faces;
    // The first round starts from empty caches; the second lays out the same texts again, when the
    // runs of the first can be reused.
    for (int round = 0; round < 2; ++round) {
        for (FontWeight weight : {FontWeight::regular, FontWeight::semiBold, FontWeight::bold}) {
            const auto face = FontFace::forBytes(fonts.bytes(weight));
            for (const char *text : {"\u200F\u0662\u066C\u0664\u0660\u0660 US$", "\u200F\u0666\u0668\u0660 US$",
                                     "\u0662\u0660\u200F/\u0661\u0662\u200F/\u0662\u0660\u0662\u0666"}) {
                const TextBox box = layoutText(face, {weight, 8.5, {}, 0, 1.4}, text, 1e9, chain.get());
                ASSERT_GT(box.segments.size(), 2u) << text;
                for (const TextSegment &segment : box.segments) {
                    // Faces are told apart by address, so one made anew elsewhere in the second
                    // round would raise the count checked at the end.
                    faces.insert(segment.face.get());
                    const ShapedRun &run = *segment.run;
                    for (std::uint32_t g = segment.begin; g < segment.end; ++g) {
                        const ShapedGlyph &glyph = run.glyphs[g];
                        char32_t c = 0;
                        const std::size_t length = decodeUtf8(run.text, glyph.clusterBegin, c);
                        // The face's own mapping can be compared only where a cluster is exactly
                        // one visible character. A cluster whose bytes cover more than the decoded
                        // character, such as a ligature, is passed over.
                        if (glyph.clusterEnd - glyph.clusterBegin != length || isHiddenByShaper(c))
                            continue;
                        EXPECT_EQ(glyph.glyphId, segment.face->glyphFor(c))
                            << text << ": U+" << std::hex << std::uint32_t(c) << " in weight " << int(weight);
                        // A glyph alone in its run has nothing to kern with.
                        if (run.glyphs.size() == 1) {
                            EXPECT_EQ(glyph.advance, segment.face->nominalAdvance(glyph.glyphId))
                                << text << ": U+" << std::hex << std::uint32_t(c) << " in weight " << int(weight);
                        }
                    }
                }
            }
        }
    }
    // Public Sans in three weights, the Arabic face in its two.
    EXPECT_EQ(faces.size(), 5u);
}

TEST(TextLayout, ASegmentOfSpacesAloneIsLeftAsAGap)
{
    clearLayoutCaches();
    const FontSet &fonts = test::testFonts();
    const auto chain = FontFallback::forFolder(fonts.fallbackFolder);
    // An Arabic amount as CLDR writes it: the no-break space before the
    // currency code stands at a level of its own.
    const TextBox box = layoutText(regular(), {FontWeight::regular, 8.5, {}, 0, 1.4},
                                   "\u200F\u0662\u066C\u0664\u0660\u0660\u00A0US$", 1e9, chain.get());
    ASSERT_EQ(box.lines.size(), 1u);
    double drawn = 0;
    for (const TextSegment &segment : box.segmentsOf(box.lines.front())) {
        drawn += segment.width;
        // The search goes byte by byte: a no-break space is C2 A0, so a segment passes once it
        // holds another byte, such as the D9 that begins an Arabic digit.
        EXPECT_NE(test::textOf(DrawText{box.style, segment, 0, 0}).find_first_not_of("\u00A0"), std::string::npos);
    }
    // The space's place stays: wide enough for a reader to see a word break.
    EXPECT_GT(box.lines.front().width - drawn, 0.2 * 8.5);
    EXPECT_EQ(lineTexts(box).front().find("\u00A0"), std::string::npos);
}
