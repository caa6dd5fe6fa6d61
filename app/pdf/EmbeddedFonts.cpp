/*
 * Turns the glyph ranges drawn in a font into the PDF objects that embed it. fontGlyphs runs first
 * and derives the glyph set, advances, subset tag, /W array and ToUnicode text from the ranges.
 * Its result has to stand in the FontUse's `glyphs` before writeFontObjects, which reads it from
 * there along with the subset program. Glyph ids of the whole face serve as CIDs throughout, so
 * widths, CIDSet and ToUnicode all share one numbering. The deflated ToUnicode streams are kept in
 * a cache shared by all fonts.
 */
#include "EmbeddedFonts.h"

#include "Deflate.h"
#include "LruCache.h"
#include "PdfObjects.h"
#include "PdfSyntax.h"

#include <algorithm>

namespace fennick {

using namespace pdfsyntax;

namespace {
// Hashes the ids in the set's ascending order, so the tag depends on which glyphs are drawn and
// not on the order of drawing. The hash is then written as six base-26 digits, lowest first: a
// hash of 27 would give BBAAAA.
std::string subsetTag(const std::set<std::uint32_t> &glyphs)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (std::uint32_t g : glyphs) {
        hash ^= g;
        hash *= 1099511628211ull;
    }
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag += static_cast<char>('A' + hash % 26);
        hash /= 26;
    }
    return tag;
}

// One bit per CID (here the glyph id), the first CID in the high bit.
std::string cidSet(const std::set<std::uint32_t> &glyphs)
{
    // The set is ordered, so its last element sizes the bitmap. With 10 as the highest glyph there
    // are two bytes, and glyph 10 sets 0x20 in the second. An empty set still gets one byte, which
    // the .notdef bit below needs.
    const std::uint32_t last = glyphs.empty() ? 0 : *glyphs.rbegin();
    std::string bits(last / 8 + 1, '\0');
    bits[0] = static_cast<char>(0x80); // .notdef is always in the subset
    for (std::uint32_t glyph : glyphs)
        bits[glyph / 8] = static_cast<char>(bits[glyph / 8] | (0x80 >> (glyph % 8)));
    return bits;
}

std::string toUnicodeCMap(const std::vector<std::pair<std::uint32_t, const GlyphTextMap::Entry *>> &unicode)
{
    std::string out = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                      "/CIDSystemInfo <</Registry (Adobe) /Ordering (UCS) /Supplement 0>> def\n"
                      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<std::pair<std::uint32_t, const std::string *>> entries;
    for (const auto &[glyph, entry] : unicode) {
        // Glyphs without text are dropped before the blocks are cut, because each block states its
        // count ahead of its lines. The pointers borrow the texts from the map's entries, which
        // must outlive this call.
        if (!entry->text.empty())
            entries.emplace_back(glyph, &entry->text);
    }
    // A bfchar block may hold at most 100 lines, so 250 entries become blocks of 100, 100 and 50.
    for (std::size_t i = 0; i < entries.size(); i += 100) {
        const std::size_t n = std::min<std::size_t>(100, entries.size() - i);
        out += std::to_string(n) + " beginbfchar\n";
        for (std::size_t j = i; j < i + n; ++j) {
            out += '<';
            appendHex16(out, entries[j].first);
            out += "> <";
            appendUtf16Hex(out, *entries[j].second);
            out += ">\n";
        }
        out += "endbfchar\n";
    }
    out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    return out;
}

// The level is part of the key because the same text deflated at another level can give other
// bytes.
struct StreamKey
{
    int level;
    std::string text;
    bool operator==(const StreamKey &) const = default;
};
struct StreamKeyHash
{
    std::size_t operator()(const StreamKey &key) const
    {
        return std::hash<std::string>()(key.text) ^ std::size_t(key.level);
    }
};

// A keystroke seldom changes a ToUnicode map: a font written anew (at other
// object numbers, or in an e-invoice) mostly has the map it had. Keyed by
// the whole text, so a hit is the same bytes.
LruCache<StreamKey, std::string, StreamKeyHash> streamCache(32);

std::string deflatedStream(std::string text, int level)
{
    // The text is moved into the key, so from here on it is read as key.text.
    StreamKey key{level, std::move(text)};
    if (const auto found = streamCache.find(key))
        return *found;
    auto deflated = std::make_shared<const std::string>(deflateBytes(key.text, level));
    return *streamCache.insert(key, std::move(deflated));
}
} // namespace

void clearFontStreamCache()
{
    streamCache.clear();
}

std::shared_ptr<const FontGlyphs> fontGlyphs(FontUse &use)
{
    auto made = std::make_shared<FontGlyphs>();
    FontGlyphs &font = *made;
    font.face = use.face;
    // The ranges and runs are moved out of `use`, but its face is only shared, since
    // writeFontObjects still reads use.face.
    font.segments = std::move(use.segments);
    font.runs = std::move(use.runs);
    const FontFace &face = *font.face;
    std::vector<std::uint8_t> seen;
    for (const SegmentRef &segment : font.segments) {
        for (std::uint32_t i = segment.begin; i < segment.end; ++i) {
            const std::uint32_t glyph = segment.run->glyphs[i].glyphId;
            // The flags grow to the highest id met, so a repeated glyph costs one lookup here
            // instead of a search of the ordered set.
            if (glyph >= seen.size())
                seen.resize(std::size_t(glyph) + 1, 0);
            if (!seen[glyph]) {
                seen[glyph] = 1;
                font.glyphs.insert(glyph);
            }
        }
        font.unicode.record(face, *segment.run, segment.begin, segment.end);
    }
    // Indexed directly by glyph id up to the highest one drawn; ids in between that are not drawn
    // stay 0.
    font.advances.resize(font.glyphs.empty() ? 0 : std::size_t(*font.glyphs.rbegin()) + 1, 0);
    for (std::uint32_t glyph : font.glyphs)
        font.advances[glyph] = face.nominalAdvance(glyph);
    font.tag = subsetTag(font.glyphs);

    const double toGlyphSpace = 1000.0 / face.unitsPerEm();
    font.widths = "[";
    std::uint32_t previous = 0;
    // Tells the first glyph from a continuing one: without it a first glyph of 1 would pass for
    // the successor of the initial `previous` 0, and its group would never be opened.
    bool open = false;
    for (std::uint32_t glyph : font.glyphs) {
        // Consecutive ids share one group headed by the first id. At 2000 units per em, glyphs 3,
        // 4 and 7 with advances 1000, 1200 and 500 give [3 [500 600] 7 [250]].
        if (!open || glyph != previous + 1) {
            if (open)
                font.widths += "] ";
            font.widths += std::to_string(glyph) + " [";
            open = true;
        } else {
            font.widths += ' ';
        }
        font.widths += exactNumber(font.advances[glyph] * toGlyphSpace);
        previous = glyph;
    }
    if (open)
        font.widths += ']';
    font.widths += ']';
    font.toUnicode = toUnicodeCMap(font.unicode.entries());
    return made;
}

// Each object is written after the ones it refers to, so their numbers are known when its
// dictionary is built. `use.glyphs` must be set, and `program` must be the subset of those same
// glyphs.
int writeFontObjects(PdfObjects &pdf, const FontUse &use, const FontProgram &program, int streamLevel, bool archive)
{
    const FontFace &face = *use.face;
    const double toGlyphSpace = 1000.0 / face.unitsPerEm();
    const FontGlyphs &glyphs = *use.glyphs;
    const std::string baseFont = glyphs.tag + '+' + face.postScriptName();
    // TrueType outlines go in as FontFile2 under a CIDFontType2; CFF
    // ones (the CJK faces) as a bare CID-keyed CFF program in FontFile3
    // under a CIDFontType0, whose CIDs are the CFF's own (here equal to
    // the glyph ids of the whole font).
    const bool cff = face.isCff();
    const int fileId = pdf.reserve();
    if (cff)
        pdf.stream(fileId, "/Subtype /CIDFontType0C /Filter /FlateDecode ", program.deflated);
    else
        pdf.stream(fileId, "/Filter /FlateDecode /Length1 " + std::to_string(program.rawLength) + ' ',
                   program.deflated);
    const int descriptorId = pdf.reserve();
    std::string descriptor = "<</Type /FontDescriptor /FontName /" + baseFont + " /Flags 4 /FontBBox [";
    const auto bbox = face.boundingBox();
    for (std::size_t side = 0; side < 4; ++side) {
        if (side)
            descriptor += ' ';
        descriptor += exactNumber(bbox[side] * toGlyphSpace);
    }
    descriptor += "] /ItalicAngle 0 /Ascent " + exactNumber(face.ascender() * toGlyphSpace) + " /Descent " +
                  exactNumber(face.descender() * toGlyphSpace) + " /CapHeight " +
                  exactNumber(face.capHeight() * toGlyphSpace) + " /StemV 80 " + (cff ? "/FontFile3 " : "/FontFile2 ") +
                  ref(fileId);
    if (archive) {
        // PDF/A-1 readers ask for the set of glyphs a subset holds.
        const int cidSetId = pdf.reserve();
        pdf.stream(cidSetId, "", cidSet(glyphs.glyphs));
        descriptor += " /CIDSet " + ref(cidSetId);
    }
    descriptor += ">>";
    pdf.object(descriptorId, descriptor);

    std::string cidToGid = " /CIDToGIDMap /Identity";
    // A map is present only when the subset numbered its glyphs anew; it comes already run-length
    // encoded, hence the filter. Otherwise CIDs are the program's glyph ids and Identity holds.
    if (!program.cidToGidMap.empty()) {
        const int mapId = pdf.reserve();
        pdf.stream(mapId, "/Filter /RunLengthDecode ", program.cidToGidMap);
        cidToGid = " /CIDToGIDMap " + ref(mapId);
    }
    const int cidFontId = pdf.reserve();
    // With /DW 0 a glyph missing from /W would have no width, so /W has to list each one drawn.
    // The CIDToGIDMap entry belongs to CIDFontType2 alone and is left out for CFF.
    pdf.object(cidFontId, std::string("<</Type /Font /Subtype ") + (cff ? "/CIDFontType0" : "/CIDFontType2") +
                              " /BaseFont /" + baseFont +
                              " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>"
                              " /FontDescriptor " +
                              ref(descriptorId) + " /DW 0 /W " + glyphs.widths + (cff ? ">>" : cidToGid + ">>"));
    const int toUnicodeId = pdf.reserve();
    // Level 0 writes the map as plain text and bypasses the cache.
    if (streamLevel == 0)
        pdf.stream(toUnicodeId, "", glyphs.toUnicode);
    else
        pdf.stream(toUnicodeId, "/Filter /FlateDecode ", deflatedStream(glyphs.toUnicode, streamLevel));
    const int fontId = pdf.reserve();
    // Identity-H reads each two-byte code in the page text as a CID, so the pages must show text
    // by the face's glyph ids, not by the subset's new numbers.
    pdf.object(fontId, "<</Type /Font /Subtype /Type0 /BaseFont /" + baseFont +
                           " /Encoding /Identity-H /DescendantFonts [" + ref(cidFontId) + "] /ToUnicode " +
                           ref(toUnicodeId) + ">>");
    return fontId;
}

} // namespace fennick
