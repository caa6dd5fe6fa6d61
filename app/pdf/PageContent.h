#pragma once

#include "EmbeddedFonts.h"
#include "PageLayout.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace fennick {

// The pieces of a page's content stream: a segment's text operators (and
// the key that says when they are the same bytes as before), rounded
// rectangles, and the text a span of letter-spaced glyphs stands for.

// How far ahead of the last segment found the next one is looked for.
inline constexpr std::size_t opsLookAhead = 8;

// Text operators as they stand in a content stream, given all they depend
// on: the run's glyphs (by address), the font's resource number, where and
// how they are drawn, and what they set of the text state.
struct TextOpKey
{
    enum Flag : std::uint32_t
    {
        opens = 1, // a text object, with its font and colour
        setsFont = 2,
        setsSpacing = 4,
        setsColor = 8,
        // Placed from where the segment before it in the same text object,
        // on the same baseline, stood (at x = fromX): "Td" is half the bytes
        // of a "Tm", and a right-to-left line is mostly such segments.
        relative = 16,
    };
    const ShapedRun *run;
    const FontFace *face;
    std::uint32_t begin;
    std::uint32_t end;
    std::int32_t resource;
    std::uint32_t flags;
    double x, y, size, spacing, red, green, blue, fromX;

    bool has(Flag flag) const { return flags & flag; }
    // Compared as bytes, as every segment drawn is against the composition
    // before: the fields leave no padding, and numbers are the same when
    // their bits are (a -0 that misses a 0 is only written again).
    bool operator==(const TextOpKey &other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
};
static_assert(sizeof(TextOpKey) == 2 * sizeof(void *) + 4 * sizeof(std::uint32_t) + 8 * sizeof(double));
// The text operators written for one segment.
// Its run and face stay alive while their addresses are in the key: the
// memo's fonts hold every run drawn with them.
struct TextOpEntry
{
    TextOpKey key;
    std::string bytes;
};

// The text of glyphs spread apart (tracked capitals), for a span of their
// own: kerning inside the tracking leaves some gaps narrower than the rest,
// and readers split the word at the wider ones ("FA C T U R E"). None for
// right-to-left runs, which readers put in order themselves.
std::optional<std::string> trackedText(const DrawText &text);

// The text operators of one segment: what it sets of the text state, its
// place, the glyphs at their nominal widths in a TJ, the difference to each
// shaped advance and any mark offset in between.
void appendTextOperators(std::string &out, const TextOpKey &key, const DrawText &text, const FontGlyphs &font);

// A filled rectangle with corners of radius r, in Bézier curves.
void appendRoundedRect(std::string &out, double x, double y, double w, double h, double r);

} // namespace fennick
