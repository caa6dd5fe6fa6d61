#pragma once

#include "FontFace.h"
#include "FontSet.h"
#include "core/InvoiceDocument.h"

#include <memory>
#include <string_view>
#include <vector>

namespace fennick {

struct TextStyle
{
    FontWeight weight = FontWeight::regular;
    double size = 8.5;
    RgbColor color;
    double letterSpacing = 0; // points after each character
    double lineHeight = 1.4;  // factor h: lines are the font's line height plus (h - 1) x size apart
};

// One line of laid-out text: a glyph range of a shaped paragraph.
struct TextLine
{
    std::shared_ptr<const ShapedRun> run;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    double width = 0;
};

// A paragraph (or several, split at line breaks) wrapped into lines.
struct TextBox
{
    TextStyle style;
    std::shared_ptr<const FontFace> face;
    std::vector<TextLine> lines;
    double width = 0;  // of the widest line
    double height = 0; // lines x font line height + the extra leading between them
    double ascent = 0; // first baseline below the top

    double lineAdvance() const;
};

// Wraps text at word boundaries within maxWidth; explicit line breaks start
// new lines, and a word wider than maxWidth breaks between its characters.
TextBox layoutText(const std::shared_ptr<const FontFace> &face, const TextStyle &style, std::string_view text,
                   double maxWidth);

} // namespace fennick
