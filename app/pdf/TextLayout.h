#pragma once

#include "FontFace.h"
#include "FontSet.h"
#include "core/InvoiceDocument.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace fennick {

class FontFallback;

struct TextStyle
{
    FontWeight weight = FontWeight::regular;
    double size = 8.5;
    RgbColor color;
    double letterSpacing = 0; // points after each character
    double lineHeight = 1.4;  // factor h: lines are the font's line height plus (h - 1) x size apart
};

// A glyph range of one shaped run, drawn with one face: a line is one or
// more of these (a paragraph in one face and direction has one per line).
struct TextSegment
{
    std::shared_ptr<const FontFace> face;
    std::shared_ptr<const ShapedRun> run;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    double width = 0;
    double x = 0;            // from the line's left edge
    bool cursive = false;    // a joining script: drawn without letter spacing
    unsigned char level = 0; // bidi embedding level: odd is right to left
};

// One line of laid-out text: segments [firstSegment, firstSegment +
// segmentCount) of its box, in logical (reading) order; each knows where it
// stands, so a right-to-left run can sit left of the text that precedes it.
struct TextLine
{
    std::uint32_t firstSegment = 0;
    std::uint32_t segmentCount = 0;
    double width = 0;
    bool rightToLeft = false; // the direction of the paragraph the line belongs to
};

// A paragraph (or several, split at line breaks) wrapped into lines.
struct TextBox
{
    TextStyle style;
    std::shared_ptr<const FontFace> face; // the primary face: it sets the line height
    std::vector<TextLine> lines;
    std::vector<TextSegment> segments; // of every line, in order
    double width = 0;                  // of the widest line
    double height = 0;                 // lines x font line height + the extra leading between them
    double ascent = 0;                 // first baseline below the top

    double lineAdvance() const;
    std::span<const TextSegment> segmentsOf(const TextLine &line) const
    {
        return std::span<const TextSegment>(segments).subspan(line.firstSegment, line.segmentCount);
    }
};

// Wraps text at word boundaries within maxWidth; explicit line breaks start
// new lines, and a word wider than maxWidth breaks between its characters.
// Characters the face lacks are set in the first face of `fallback` that
// has them; right-to-left text is ordered by the bidirectional algorithm.
TextBox layoutText(const std::shared_ptr<const FontFace> &face, const TextStyle &style, std::string_view text,
                   double maxWidth, const FontFallback *fallback = nullptr);

// The text on one line at its natural width, made smaller (never below
// `minimumSize`) when that is wider than maxWidth: for amounts, dates and
// numbers, which must never break. Text still too wide at the smallest size
// (far longer than any amount) wraps at that size.
TextBox layoutOneLine(const std::shared_ptr<const FontFace> &face, const TextStyle &style, std::string_view text,
                      double maxWidth, double minimumSize, const FontFallback *fallback = nullptr);

// Forgets the itemized and shaped paragraphs (for measuring cold runs).
void clearLayoutCaches();

// The weight, 100 to 900, that a fallback face should come nearest to.
int numericWeight(FontWeight weight);

} // namespace fennick
