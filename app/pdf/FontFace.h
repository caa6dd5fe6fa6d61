#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

struct hb_face_t;
struct hb_font_t;

namespace fennick {

// One shaped glyph, in font units. `clusterBegin`/`clusterEnd` are the byte
// range of the run's text that the glyph stands for (a ligature covers
// several letters; the later glyphs of one cluster get an empty range).
struct ShapedGlyph
{
    std::uint32_t glyphId = 0;
    std::int32_t advance = 0;
    std::int32_t xOffset = 0;
    std::int32_t yOffset = 0;
    std::uint32_t clusterBegin = 0;
    std::uint32_t clusterEnd = 0;
};

// A paragraph shaped once; lines are glyph ranges of it.
struct ShapedRun
{
    std::string text;
    std::vector<ShapedGlyph> glyphs;
};

// A font program as a PDF embeds it.
struct FontProgram
{
    std::string deflated;
    std::size_t rawLength = 0;
};

// A TrueType face ready for shaping, measuring and subsetting. Immutable after
// construction and safe to share between threads.
class FontFace
{
public:
    // Throws ComposeError when the bytes are not a usable font.
    explicit FontFace(std::shared_ptr<const std::string> bytes);
    ~FontFace();
    FontFace(const FontFace &) = delete;
    FontFace &operator=(const FontFace &) = delete;

    int unitsPerEm() const { return m_unitsPerEm; }
    int ascender() const { return m_ascender; }
    int descender() const { return m_descender; } // negative
    int lineGap() const { return m_lineGap; }
    // Height of one line in units of the font size: (ascender - descender + gap) / em.
    double lineHeightEm() const { return double(m_ascender - m_descender + m_lineGap) / m_unitsPerEm; }
    // The advance the font's hmtx table gives, which is what /W must say.
    std::int32_t nominalAdvance(std::uint32_t glyphId) const;
    const std::string &postScriptName() const { return m_postScriptName; }
    // xMin, yMin, xMax, yMax of the head table, in font units.
    const std::array<int, 4> &boundingBox() const { return m_boundingBox; }
    int capHeight() const { return m_capHeight; }

    // Shapes left to right; ligatures off when `ligatures` is false (letter-
    // spaced text must not merge letters). Results are cached by content.
    std::shared_ptr<const ShapedRun> shape(std::string_view text, bool ligatures) const;

    // A deflated TrueType subset that keeps the given glyph ids in place,
    // with the layout tables dropped. Cached by glyph set.
    std::shared_ptr<const FontProgram> subset(const std::set<std::uint32_t> &glyphIds) const;

    // Forgets every cached face, shaped run and subset (for measuring cold runs).
    static void clearCaches();

    // Faces are cached per font file loaded (the same bytes give the same face).
    static std::shared_ptr<const FontFace> forBytes(const std::shared_ptr<const std::string> &bytes);

private:
    std::shared_ptr<const std::string> m_bytes;
    std::uint64_t m_serial = 0; // names this face in the shape and subset caches
    hb_face_t *m_face = nullptr;
    hb_font_t *m_font = nullptr;
    int m_unitsPerEm = 1000;
    int m_ascender = 0;
    int m_descender = 0;
    int m_lineGap = 0;
    std::string m_postScriptName;
    std::array<int, 4> m_boundingBox{};
    int m_capHeight = 0;
};

} // namespace fennick
