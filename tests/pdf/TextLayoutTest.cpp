#include "pdf/TextLayout.h"
#include "PdfTestSupport.h"

#include <gtest/gtest.h>

using namespace fennick;

namespace {
std::shared_ptr<const FontFace> regular()
{
    return FontFace::forBytes(test::testFonts().regular);
}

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
        double size, h, extra;
    } cases[] = {{8.5, 1.4, 3.4}, {8.5, 1.55, 4.675}, {7.5, 1.6, 4.5}};
    for (const auto &c : cases) {
        const TextBox box = layoutText(face, {FontWeight::regular, c.size, {}, 0, c.h}, "one\ntwo\nthree", 1000);
        EXPECT_EQ(box.lines.size(), 3u);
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

    const TextBox wrapped = layoutText(face, style, "Brand system refinement", natural.width - 1);
    EXPECT_EQ(lineTexts(wrapped), (std::vector<std::string>{"Brand system", "refinement"}));

    const TextBox lines = layoutText(face, style, "  Indented\n\nafter a blank line", 1e9);
    EXPECT_EQ(lineTexts(lines), (std::vector<std::string>{"  Indented", "", "after a blank line"}));

    const std::string word(200, 'W');
    const TextBox broken = layoutText(face, style, "x " + word, 100);
    EXPECT_GT(broken.lines.size(), 5u);
    EXPECT_EQ(lineTexts(broken).front(), "x");
    std::string joined;
    for (std::size_t i = 1; i < broken.lines.size(); ++i) {
        EXPECT_LE(broken.lines[i].width, 100 + 1e-9);
        joined += lineTexts(broken)[i];
    }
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
    EXPECT_NEAR(spaced.width, advance + 6 * 1.0, 1e-9);
}
