#pragma once

#include "FontSet.h"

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

// A paragraph, or one run of it in one face, script and direction, shaped
// once; lines are glyph ranges of it. Glyphs are in visual order: for a
// right-to-left run the clusters fall from left to right.
struct ShapedRun
{
    std::string text;
    std::vector<ShapedGlyph> glyphs;
    bool rightToLeft = false;
    // Every cluster is one glyph for one character: its glyphs read back one
    // by one (most Latin text, no ligature in it).
    bool simpleClusters = false;
    // With simple clusters: a cluster may be a character the shaper hides
    // (its first byte is U+034F's or above); false says none is.
    bool mayHoldHidden = false;
};

// How a run of one script is shaped.
struct ShapeOptions
{
    bool ligatures = true;
    bool rightToLeft = false;
    std::uint32_t script = 0;  // an ISO 15924 tag as HarfBuzz writes it (hb_script_t); 0: guessed
    std::string_view language; // a BCP 47 tag, or empty
    bool operator==(const ShapeOptions &) const = default;
};

// A font program as a PDF embeds it.
struct FontProgram
{
    std::string deflated;
    std::size_t rawLength = 0;
    // The CIDToGIDMap (two bytes per CID, big-endian), run-length encoded
    // (/RunLengthDecode), where the program's glyphs are numbered anew;
    // empty where its glyph ids are the face's, and so the CIDs.
    std::string cidToGidMap;
};

// A TrueType or CFF-based OpenType face ready for shaping, measuring and
// subsetting. Immutable after construction and safe to share between threads.
class FontFace
{
public:
    // Throws ComposeError when the bytes are not a usable font.
    explicit FontFace(std::shared_ptr<const FontBytes> bytes);
    // Face `index` of a font file or collection whose bytes `owner` keeps
    // alive (a mapped file): a fallback face, whose subsets keep only the
    // tables that draw its glyphs (outlines, metrics, OS/2, post).
    FontFace(std::shared_ptr<const void> owner, std::string_view bytes, unsigned index);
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
    // Outlines in a CFF table (embedded as FontFile3) rather than glyf.
    bool isCff() const { return m_cff; }
    // The face as a font file of its own, for a renderer that reads font
    // files: the file's bytes when it holds this face alone, the face's
    // tables written out as one when it is a face of a collection (a
    // renderer given a collection takes its first face).
    std::string standaloneFile() const;
    // The glyph the character map gives, or 0.
    std::uint32_t glyphFor(char32_t codePoint) const;
    bool hasCharacter(char32_t codePoint) const { return glyphFor(codePoint) != 0; }

    // Shapes left to right; ligatures off when `ligatures` is false (letter-
    // spaced text must not merge letters). Results are cached by content.
    std::shared_ptr<const ShapedRun> shape(std::string_view text, bool ligatures) const;
    // Shapes one run of a single script and direction.
    std::shared_ptr<const ShapedRun> shape(std::string_view text, const ShapeOptions &options) const;
    // The same without the cache, for callers that cache what they make of
    // the run (the text layout keeps whole shaped paragraphs).
    std::shared_ptr<const ShapedRun> shapeUncached(std::string_view text, const ShapeOptions &options) const;

    // A deflated TrueType subset of the given glyph ids with the layout
    // tables dropped. Public Sans keeps its glyph ids in place; a fallback
    // face's glyphs are numbered anew (its character map dropped too), with
    // the map from the face's glyph ids, which stay the CIDs. Cached by
    // glyph set.
    std::shared_ptr<const FontProgram> subset(const std::set<std::uint32_t> &glyphIds) const;
    // The cached subset for these glyphs, or null if it has not been made.
    std::shared_ptr<const FontProgram> cachedSubset(const std::set<std::uint32_t> &glyphIds) const;

    // Forgets every cached shaped run and subset (for measuring cold runs).
    static void clearCaches();
    // Forgets the faces forBytes made: each is parsed again, and HarfBuzz
    // makes its shape plans and layout tables ready anew on first use.
    static void clearLoadedFaces();

    // Faces are cached per font file loaded (the same bytes give the same face).
    static std::shared_ptr<const FontFace> forBytes(const std::shared_ptr<const FontBytes> &bytes);

private:
    void open(std::string_view bytes, unsigned index, bool outlinesOnly);

    std::shared_ptr<const void> m_owner;
    std::string_view m_bytes; // of the file, kept alive by m_owner
    unsigned m_index = 0;
    std::uint64_t m_serial = 0; // names this face in the shape and subset caches
    hb_face_t *m_face = nullptr;
    // What a CFF face is subset from: its CFF, head and maxp tables alone.
    // The subset needs nothing else, and a CJK face's character map and
    // layout tables would cost the subsetter far more than its few glyphs.
    // A TrueType fallback face likewise, from its outline and metric tables.
    hb_face_t *m_subsetSource = nullptr;
    hb_font_t *m_font = nullptr;
    int m_unitsPerEm = 1000;
    int m_ascender = 0;
    int m_descender = 0;
    int m_lineGap = 0;
    std::string m_postScriptName;
    std::array<int, 4> m_boundingBox{};
    int m_capHeight = 0;
    bool m_cff = false;
    bool m_outlinesOnly = false;
};

} // namespace fennick
