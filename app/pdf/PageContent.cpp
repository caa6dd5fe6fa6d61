/*
 * Writes pieces of a PDF content stream by appending to the caller's string: the operators that
 * show one text segment, and filled rounded rectangles. A separate function recovers the source
 * text behind a span of letter-spaced glyphs. For text, the key decides which state is set and
 * where the segment stands, while the glyphs come from the shaped run.
 */
#include "PageContent.h"

#include "PdfSyntax.h"

#include <algorithm>

namespace fennick {

using namespace pdfsyntax;

std::optional<std::string> trackedText(const DrawText &text)
{
    const TextSegment &segment = text.segment;
    // The empty range must be ruled out here, as the first glyph is read below to start the
    // search.
    if (text.style.letterSpacing <= 0 || segment.cursive || segment.run->rightToLeft || segment.begin >= segment.end)
        return std::nullopt;
    const ShapedRun &run = *segment.run;
    std::uint32_t begin = run.glyphs[segment.begin].clusterBegin;
    std::uint32_t end = begin;
    // Takes the lowest start and highest end of the clusters, so the result does not depend on the
    // order of the glyphs.
    for (std::uint32_t i = segment.begin; i < segment.end; ++i) {
        begin = std::min(begin, run.glyphs[i].clusterBegin);
        end = std::max(end, run.glyphs[i].clusterEnd);
    }
    return run.text.substr(begin, end - begin);
}

void appendTextOperators(std::string &out, const TextOpKey &key, const DrawText &text, const FontGlyphs &font)
{
    if (key.has(TextOpKey::opens))
        out += "BT\n";
    if (key.has(TextOpKey::opens) || key.has(TextOpKey::setsFont)) {
        out += "/F" + std::to_string(key.resource) + ' ';
        appendPdfNumber(out, key.size);
        out += " Tf\n";
    }
    if (key.has(TextOpKey::setsSpacing)) {
        // Tc stays in force across BT/ET, so set it whenever it changes.
        appendPdfNumber(out, key.spacing);
        out += " Tc\n";
    }
    if (key.has(TextOpKey::opens) || key.has(TextOpKey::setsColor))
        appendColor(out, text.style.color, "rg");
    if (key.has(TextOpKey::relative)) {
        // In whole ten-thousandths, as both places were written: the steps
        // add up to exactly where each segment stands.
        appendTenThousandths(out, tenThousandths(key.x) - tenThousandths(key.fromX));
        out += " 0 Td\n[<";
    } else {
        out += "1 0 0 1 ";
        appendPdfNumber(out, key.x);
        out += ' ';
        appendPdfNumber(out, key.y);
        out += " Tm\n[<";
    }
    const TextSegment &segment = text.segment;
    // TJ adjustments are thousandths of the font size: in a face of 2048 units per em, one unit is
    // about 0.488.
    const double unitsToText = 1000.0 / segment.face->unitsPerEm();
    const ShapedRun &run = *segment.run;
    for (std::uint32_t i = segment.begin; i < segment.end; ++i) {
        const ShapedGlyph &glyph = run.glyphs[i];
        // TJ subtracts its numbers from the position, so a positive offset is written negated to
        // shift the glyph right.
        const double before = glyph.xOffset * unitsToText;
        if (before != 0) {
            out += '>';
            appendPdfNumber(out, -before);
            out += '<';
        }
        appendHex16(out, glyph.glyphId);
        // Makes up the difference between nominal and shaped advance and takes the offset back.
        // With 1000 units per em, nominal advance 500, shaped 480 and offset 100, this writes 120:
        // 100 + 500 - 120 leaves the pen 480 further on, as shaped.
        const double after = (font.advances[glyph.glyphId] - glyph.advance) * unitsToText + before;
        if (after != 0) {
            out += '>';
            appendPdfNumber(out, after);
            out += '<';
        }
    }
    out += ">] TJ\nET\n";
}

void appendRoundedRect(std::string &out, double x, double y, double w, double h, double r)
{
    // Two corners share each side, so the radius is at most half the shorter one: 5 on a 10 by 4
    // rectangle becomes 2.
    r = std::min({r, w / 2, h / 2});
    constexpr double k = 0.5522847498307936; // circle approximation by cubic Béziers
    // Distance of a curve's control points from the rectangle's corner, about 4.48 for a radius of
    // 10.
    const double c = r * (1 - k);
    const auto point = [&](double px, double py) {
        appendPdfNumber(out, px);
        out += ' ';
        appendPdfNumber(out, py);
        out += ' ';
    };
    point(x + r, y);
    out += "m\n";
    point(x + w - r, y);
    out += "l\n";
    point(x + w - c, y), point(x + w, y + c), point(x + w, y + r);
    out += "c\n";
    point(x + w, y + h - r);
    out += "l\n";
    point(x + w, y + h - c), point(x + w - c, y + h), point(x + w - r, y + h);
    out += "c\n";
    point(x + r, y + h);
    out += "l\n";
    point(x + c, y + h), point(x, y + h - c), point(x, y + h - r);
    out += "c\n";
    point(x, y + r);
    out += "l\n";
    point(x, y + c), point(x + c, y), point(x + r, y);
    // Closes the path and fills it in whatever fill colour is in force; none is set here.
    out += "c\nh f\n";
}

} // namespace fennick
