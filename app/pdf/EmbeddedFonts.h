#pragma once

#include "FontFace.h"
#include "GlyphTextMap.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fennick {

class PdfObjects;

// The fonts a PDF embeds: which glyphs of each face the pages draw, their
// widths and ToUnicode map, and the objects that embed them (the font
// program, its descriptor and CIDSet, the CID font and the Type0 font).

// A glyph range of one run, by the run's address (kept alive by whoever
// holds the reference, so an address names one run).
struct SegmentRef
{
    const ShapedRun *run;
    std::uint32_t begin;
    std::uint32_t end;
    bool operator==(const SegmentRef &) const = default;
};

// What the file says of one font, derived from the glyph ranges drawn with
// it, in drawing order: the same ranges give the same glyphs, texts and
// widths, whatever else the pages hold.
struct FontGlyphs
{
    std::shared_ptr<const FontFace> face;
    std::vector<SegmentRef> segments;
    std::vector<std::shared_ptr<const ShapedRun>> runs; // the segments' runs, alive while their addresses are keys
    std::set<std::uint32_t> glyphs;
    GlyphTextMap unicode;
    // The font's advance of each glyph drawn, by glyph id: the text operators
    // and /W need it for every glyph.
    std::vector<std::int32_t> advances;
    std::string tag;       // of the subset's name
    std::string widths;    // the /W array
    std::string toUnicode; // the CMap
};

struct FontUse
{
    std::shared_ptr<const FontFace> face;
    int resource = 0;
    std::vector<SegmentRef> segments;
    std::vector<std::shared_ptr<const ShapedRun>> runs;
    std::shared_ptr<const FontGlyphs> glyphs;
};

// The glyphs, texts, widths and maps of the glyph ranges `use` gathered
// (taken from it).
std::shared_ptr<const FontGlyphs> fontGlyphs(FontUse &use);

// Writes the objects of one font drawn as `use` with its subset `program`;
// gives the Type0 font's object number. `streamLevel` deflates the ToUnicode
// map (0: as it is); an archive's font descriptors list their CIDs.
int writeFontObjects(PdfObjects &pdf, const FontUse &use, const FontProgram &program, int streamLevel, bool archive);

// Forgets the deflated ToUnicode maps kept from earlier files.
void clearFontStreamCache();

} // namespace fennick
