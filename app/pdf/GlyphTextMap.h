#pragma once

#include "FontFace.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fennick {

// What each glyph of one embedded font reads as (its ToUnicode entry), and
// where that is not enough to read a drawn run back as it was typed.
//
// A glyph that the font's character map gives for a character of its
// cluster reads as that character; any other glyph (a ligature, a
// contextual form) reads as the text of the first cluster it starts (in a
// right-to-left run, its letters as drawn, left to right). Where the glyphs
// of a left-to-right run, read one by one, do not spell the run's text (an
// Indic vowel sign drawn before its consonant, a glyph shared by two
// characters), the run gets its text as an /ActualText span. Right-to-left
// runs get none: readers order them from the glyphs' places (poppler
// reverses a span's text as well, which would undo it).
class GlyphTextMap
{
public:
    // Takes note of glyphs [begin, end) of a run drawn with `face`.
    void record(const FontFace &face, const ShapedRun &run, std::uint32_t begin, std::uint32_t end);

    // The text the glyphs [begin, end) of the run stand for, when the
    // ToUnicode entries do not give it back in reading order.
    std::optional<std::string> actualText(const ShapedRun &run, std::uint32_t begin, std::uint32_t end) const;

    struct Entry
    {
        std::string text;           // UTF-8
        bool fromCharacter = false; // the glyph of exactly this character
    };
    // Glyph -> text in glyph order, for the ToUnicode map.
    std::vector<std::pair<std::uint32_t, const Entry *>> entries() const;

private:
    void note(std::uint32_t glyph, std::string_view text, bool fromCharacter);
    const Entry *find(std::uint32_t glyph) const;

    // Every glyph drawn is looked up here, so by its id: 1 + the index of
    // its entry, 0 for none (ids are dense, below the face's glyph count).
    std::vector<std::uint32_t> m_slots;
    std::vector<Entry> m_entries; // in the order first seen
    // Glyphs seen standing for more than one text: where they are drawn,
    // their entry may not read right.
    std::set<std::uint32_t> m_conflicts;
};

} // namespace fennick
