#include "FontFace.h"

#include "ComposeError.h"
#include "Deflate.h"
#include "LruCache.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>

#include <atomic>
#include <vector>

namespace fennick {

namespace {
// Cache keys name a face by a number of its own: exact, where a hash of the
// bytes could collide, and free, where hashing 60 KB per font file one byte
// at a time cost more than a warm composition.
std::atomic<std::uint64_t> faceSerials{0};
} // namespace

namespace {
struct ShapeKey
{
    std::uint64_t font;
    bool ligatures;
    bool rightToLeft;
    std::uint32_t script;
    std::string language;
    std::string text;
    bool operator==(const ShapeKey &) const = default;
};
struct ShapeKeyHash
{
    std::size_t operator()(const ShapeKey &key) const
    {
        return std::hash<std::string>()(key.text) ^ (key.font * 31) ^ (key.ligatures ? 0x9e3779b9 : 0) ^
               (std::size_t(key.script) << 1) ^ (key.rightToLeft ? 0x51ed27 : 0);
    }
};
struct SubsetKey
{
    std::uint64_t font;
    std::vector<std::uint32_t> glyphs; // ascending; one allocation, not a tree's
    bool operator==(const SubsetKey &) const = default;
};
struct SubsetKeyHash
{
    std::size_t operator()(const SubsetKey &key) const
    {
        std::size_t hash = key.font;
        for (std::uint32_t glyph : key.glyphs)
            hash = hash * 1000003u ^ glyph;
        return hash;
    }
};

// Big enough for every paragraph of a few documents in four weights; a
// keystroke changes one paragraph, so the rest are hits.
LruCache<ShapeKey, ShapedRun, ShapeKeyHash> shapeCache(4096);
LruCache<SubsetKey, FontProgram, SubsetKeyHash> subsetCache(64);

// PDF's RunLengthDecode form: a CIDToGIDMap is a few dozen glyph ids among
// thousands of zero bytes, which this writes as a tenth of the bytes, where
// deflate cost as much as a small font program (its tables are set up anew
// for every stream).
std::string runLengthEncoded(std::string_view data)
{
    std::string out;
    for (std::size_t i = 0; i < data.size();) {
        std::size_t run = 1;
        while (i + run < data.size() && run < 128 && data[i + run] == data[i])
            ++run;
        if (run >= 2) {
            out += static_cast<char>(257 - run);
            out += data[i];
            i += run;
            continue;
        }
        // Literal bytes up to the next pair of equal ones.
        std::size_t length = 1;
        while (i + length < data.size() && length < 128 &&
               !(i + length + 1 < data.size() && data[i + length] == data[i + length + 1]))
            ++length;
        out += static_cast<char>(length - 1);
        out.append(data.substr(i, length));
        i += length;
    }
    out += static_cast<char>(128);
    return out;
}
} // namespace

FontFace::FontFace(std::shared_ptr<const FontBytes> bytes)
{
    if (!bytes || bytes->bytes.empty())
        throw ComposeError("font data is missing");
    m_serial = ++faceSerials;
    const std::string_view view = bytes->bytes;
    m_owner = std::move(bytes);
    open(view, 0, false);
}

FontFace::FontFace(std::shared_ptr<const void> owner, std::string_view bytes, unsigned index)
    : m_owner(std::move(owner)), m_serial(++faceSerials)
{
    if (bytes.empty())
        throw ComposeError("font data is missing");
    open(bytes, index, true);
}

void FontFace::open(std::string_view bytes, unsigned index, bool outlinesOnly)
{
    m_bytes = bytes;
    m_index = index;
    hb_blob_t *blob = hb_blob_create_or_fail(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                             nullptr, nullptr);
    if (!blob)
        throw ComposeError("font data cannot be read");
    m_face = hb_face_create(blob, index);
    hb_blob_destroy(blob);
    if (hb_face_get_glyph_count(m_face) == 0) {
        hb_face_destroy(m_face);
        throw ComposeError("font data is not a usable TrueType font");
    }
    hb_face_make_immutable(m_face);
    hb_blob_t *cff = hb_face_reference_table(m_face, HB_TAG('C', 'F', 'F', ' '));
    m_cff = hb_blob_get_length(cff) > 0;
    hb_blob_destroy(cff);
    const auto subsetSourceOf = [this](std::initializer_list<hb_tag_t> tags) {
        hb_face_t *source = hb_face_builder_create();
        for (hb_tag_t tag : tags) {
            hb_blob_t *table = hb_face_reference_table(m_face, tag);
            if (hb_blob_get_length(table) > 0)
                hb_face_builder_add_table(source, tag, table);
            hb_blob_destroy(table);
        }
        hb_face_make_immutable(source);
        return source;
    };
    if (m_cff) {
        m_subsetSource =
            subsetSourceOf({HB_TAG('C', 'F', 'F', ' '), HB_TAG('h', 'e', 'a', 'd'), HB_TAG('m', 'a', 'x', 'p')});
    }
    m_outlinesOnly = outlinesOnly;
    if (!m_cff && outlinesOnly) {
        // A fallback face is subset from its outlines and metrics alone:
        // its text is shaped before it is embedded, and its CIDs are its
        // glyph ids, so the PDF needs no character map or layout tables of
        // it. Subsetting Noto Sans Arabic's character map cost more than
        // all the rest of its subset.
        m_subsetSource =
            subsetSourceOf({HB_TAG('g', 'l', 'y', 'f'), HB_TAG('l', 'o', 'c', 'a'), HB_TAG('h', 'e', 'a', 'd'),
                            HB_TAG('h', 'h', 'e', 'a'), HB_TAG('h', 'm', 't', 'x'), HB_TAG('m', 'a', 'x', 'p'),
                            HB_TAG('O', 'S', '/', '2'), HB_TAG('p', 'o', 's', 't')});
    }
    m_font = hb_font_create(m_face);
    m_unitsPerEm = static_cast<int>(hb_face_get_upem(m_face));
    hb_font_set_scale(m_font, m_unitsPerEm, m_unitsPerEm);
    hb_font_make_immutable(m_font);
    hb_font_extents_t extents{};
    hb_font_get_h_extents(m_font, &extents);
    m_ascender = extents.ascender;
    m_descender = extents.descender;
    m_lineGap = extents.line_gap;
    if (m_ascender - m_descender <= 0) {
        hb_font_destroy(m_font);
        hb_face_destroy(m_face);
        hb_face_destroy(m_subsetSource);
        throw ComposeError("font data has no usable line metrics");
    }
    hb_blob_t *head = hb_face_reference_table(m_face, HB_TAG('h', 'e', 'a', 'd'));
    unsigned headLength = 0;
    const auto *headData = reinterpret_cast<const unsigned char *>(hb_blob_get_data(head, &headLength));
    if (headLength >= 44) {
        for (int i = 0; i < 4; ++i)
            m_boundingBox[std::size_t(i)] =
                static_cast<std::int16_t>((headData[36 + 2 * i] << 8) | headData[37 + 2 * i]);
    }
    hb_blob_destroy(head);
    hb_position_t capHeight = 0;
    if (hb_ot_metrics_get_position(m_font, HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight))
        m_capHeight = capHeight;
    else
        m_capHeight = m_ascender;

    char name[128] = {};
    unsigned size = sizeof name;
    hb_ot_name_get_utf8(m_face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size, name);
    for (const char *c = name; *c; ++c) {
        // A PDF name must not hold delimiters or spaces.
        if ((*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-')
            m_postScriptName += *c;
    }
    if (m_postScriptName.empty())
        m_postScriptName = "Font";
}

FontFace::~FontFace()
{
    hb_font_destroy(m_font);
    hb_face_destroy(m_face);
    hb_face_destroy(m_subsetSource);
}

std::string FontFace::standaloneFile() const
{
    if (m_index == 0 && m_bytes.substr(0, 4) != "ttcf")
        return std::string(m_bytes);
    hb_face_t *single = hb_face_builder_create();
    hb_tag_t tags[64];
    unsigned start = 0;
    for (unsigned count = 64; count == 64; start += count) {
        count = 64;
        hb_face_get_table_tags(m_face, start, &count, tags);
        for (unsigned i = 0; i < count; ++i) {
            hb_blob_t *table = hb_face_reference_table(m_face, tags[i]);
            hb_face_builder_add_table(single, tags[i], table);
            hb_blob_destroy(table);
        }
    }
    hb_blob_t *file = hb_face_reference_blob(single);
    unsigned length = 0;
    const char *data = hb_blob_get_data(file, &length);
    std::string out(data ? data : "", length);
    hb_blob_destroy(file);
    hb_face_destroy(single);
    return out;
}

std::int32_t FontFace::nominalAdvance(std::uint32_t glyphId) const
{
    return hb_font_get_glyph_h_advance(m_font, glyphId);
}

std::uint32_t FontFace::glyphFor(char32_t codePoint) const
{
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(m_font, codePoint, &glyph))
        return 0;
    return glyph;
}

std::shared_ptr<const ShapedRun> FontFace::shape(std::string_view text, bool ligatures) const
{
    ShapeOptions options;
    options.ligatures = ligatures;
    return shape(text, options);
}

std::shared_ptr<const ShapedRun> FontFace::shape(std::string_view text, const ShapeOptions &options) const
{
    ShapeKey key{
        m_serial,         options.ligatures, options.rightToLeft, options.script, std::string(options.language),
        std::string(text)};
    return shapeCache.get(key, [&] { return shapeUncached(text, options); });
}

std::shared_ptr<const ShapedRun> FontFace::shapeUncached(std::string_view text, const ShapeOptions &options) const
{
    auto run = std::make_shared<ShapedRun>();
    run->text = std::string(text);
    run->rightToLeft = options.rightToLeft;
    // One buffer per thread, emptied between paragraphs: making and
    // freeing one per paragraph was a tenth of shaping a short text.
    struct BufferDeleter
    {
        void operator()(hb_buffer_t *b) const { hb_buffer_destroy(b); }
    };
    thread_local std::unique_ptr<hb_buffer_t, BufferDeleter> threadBuffer(hb_buffer_create());
    hb_buffer_t *buffer = threadBuffer.get();
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, run->text.data(), static_cast<int>(run->text.size()), 0,
                       static_cast<int>(run->text.size()));
    hb_buffer_guess_segment_properties(buffer);
    if (options.script != 0)
        hb_buffer_set_script(buffer, static_cast<hb_script_t>(options.script));
    if (!options.language.empty())
        hb_buffer_set_language(buffer, hb_language_from_string(options.language.data(), int(options.language.size())));
    hb_buffer_set_direction(buffer, options.rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    // liga=0 and clig=0 over the whole text.
    static const hb_feature_t noLigatures[2] = {
        {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    hb_shape(m_font, buffer, options.ligatures ? nullptr : noLigatures, options.ligatures ? 0 : 2);
    unsigned count = 0;
    const hb_glyph_info_t *infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t *positions = hb_buffer_get_glyph_positions(buffer, nullptr);
    run->glyphs.resize(count);
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph &glyph = run->glyphs[i];
        glyph.glyphId = infos[i].codepoint;
        glyph.advance = positions[i].x_advance;
        glyph.xOffset = positions[i].x_offset;
        glyph.yOffset = positions[i].y_offset;
        glyph.clusterBegin = infos[i].cluster;
    }
    // A character no face has (a private-use or unassigned code point) comes
    // back as glyph 0, .notdef: a box on every page, and forbidden in an
    // archive file. It is left blank instead, as wide as a space; its text
    // stays with the glyph, so the page still reads as typed.
    if (const std::uint32_t blank = glyphFor(U' ')) {
        for (ShapedGlyph &glyph : run->glyphs) {
            if (glyph.glyphId != 0)
                continue;
            glyph.glyphId = blank;
            glyph.advance = nominalAdvance(blank);
            glyph.xOffset = 0;
            glyph.yOffset = 0;
        }
    }
    // Clusters rise left to right (fall, right to left), and the glyphs
    // of one cluster stand together: a cluster's text runs to the next
    // cluster in the text. Its first glyph carries the range.
    const auto size = static_cast<std::uint32_t>(run->text.size());
    std::uint32_t end = size;
    for (unsigned k = 0; k < count; ++k) {
        const unsigned i = options.rightToLeft ? k : count - 1 - k;
        // Walking from the end of the text backwards, `end` is where the
        // cluster after this one begins.
        if (k > 0) {
            const unsigned previous = options.rightToLeft ? i - 1 : i + 1;
            if (run->glyphs[previous].clusterBegin != run->glyphs[i].clusterBegin)
                end = run->glyphs[previous].clusterBegin;
        }
        run->glyphs[i].clusterEnd = end;
    }
    run->simpleClusters = true;
    for (unsigned i = 0; i < count; ++i) {
        ShapedGlyph &glyph = run->glyphs[i];
        const bool continuesCluster = i > 0 && run->glyphs[i - 1].clusterBegin == glyph.clusterBegin;
        if (continuesCluster) {
            glyph.clusterEnd = glyph.clusterBegin;
            run->simpleClusters = false;
            continue;
        }
        const auto lead = static_cast<unsigned char>(run->text[glyph.clusterBegin]);
        run->mayHoldHidden = run->mayHoldHidden || lead >= 0xCD;
        const std::uint32_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (glyph.clusterEnd - glyph.clusterBegin != length)
            run->simpleClusters = false;
    }
    hb_buffer_clear_contents(buffer);
    return std::shared_ptr<const ShapedRun>(std::move(run));
}

std::shared_ptr<const FontProgram> FontFace::cachedSubset(const std::set<std::uint32_t> &glyphIds) const
{
    return subsetCache.find(SubsetKey{m_serial, std::vector<std::uint32_t>(glyphIds.begin(), glyphIds.end())});
}

std::shared_ptr<const FontProgram> FontFace::subset(const std::set<std::uint32_t> &glyphIds) const
{
    SubsetKey key{m_serial, std::vector<std::uint32_t>(glyphIds.begin(), glyphIds.end())};
    return subsetCache.get(key, [&] {
        hb_subset_input_t *input = hb_subset_input_create_or_fail();
        if (!input)
            throw ComposeError("font subset cannot be made");
        hb_set_t *glyphs = hb_subset_input_glyph_set(input);
        for (std::uint32_t glyph : glyphIds)
            hb_set_add(glyphs, glyph);
        // TrueType: glyph ids stay as they are, so they can serve as CIDs
        // directly. CFF: the faces are CID-keyed with each glyph's CID equal
        // to its id, and the subset keeps every glyph's CID in its charset,
        // which is what a CIDFontType0 is read by; keeping the ids as well
        // would fill the subset with tens of thousands of empty glyphs.
        // A TrueType fallback face is numbered anew and mapped back by a
        // CIDToGIDMap: with its ids kept, its loca and hmtx ran empty up to
        // the highest glyph drawn (Arabic letters' forms lie past 1,500),
        // most of what its subset and deflate cost.
        const bool renumbered = !m_cff && m_outlinesOnly;
        hb_subset_input_set_flags(input, m_cff || renumbered
                                             ? HB_SUBSET_FLAGS_NO_HINTING
                                             : HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
        hb_set_t *dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (const char *tag : {"GSUB", "GPOS", "GDEF", "kern", "DSIG", "STAT", "HVAR", "MVAR", "fvar", "gvar"})
            hb_set_add(dropped, hb_tag_from_string(tag, 4));
        hb_subset_plan_t *plan = hb_subset_plan_create_or_fail(m_subsetSource ? m_subsetSource : m_face, input);
        hb_subset_input_destroy(input);
        hb_face_t *result = plan ? hb_subset_plan_execute_or_fail(plan) : nullptr;
        auto program = std::make_shared<FontProgram>();
        if (result && renumbered) {
            const hb_map_t *newIds = hb_subset_plan_old_to_new_glyph_mapping(plan);
            std::string map(2 * (glyphIds.empty() ? 1 : std::size_t(*glyphIds.rbegin()) + 1), '\0');
            for (std::uint32_t glyph : glyphIds) {
                const hb_codepoint_t id = hb_map_get(newIds, glyph);
                if (id == HB_MAP_VALUE_INVALID)
                    continue;
                map[2 * glyph] = static_cast<char>(id >> 8);
                map[2 * glyph + 1] = static_cast<char>(id & 0xFF);
            }
            program->cidToGidMap = runLengthEncoded(map);
        }
        hb_subset_plan_destroy(plan);
        if (!result)
            throw ComposeError("font subset cannot be made");
        // A CFF program goes into the PDF bare (FontFile3 /CIDFontType0C):
        // readers look its CIDs up in its charset, which they do not all do
        // for a CFF wrapped in OpenType.
        hb_blob_t *blob =
            m_cff ? hb_face_reference_table(result, HB_TAG('C', 'F', 'F', ' ')) : hb_face_reference_blob(result);
        unsigned length = 0;
        const char *data = hb_blob_get_data(blob, &length);
        program->deflated = deflateBytes(std::string_view(data, length), m_outlinesOnly ? 1 : 6);
        program->rawLength = length;
        hb_blob_destroy(blob);
        hb_face_destroy(result);
        return std::shared_ptr<const FontProgram>(std::move(program));
    });
}

namespace {
// Few distinct font files exist in a run. Keyed by the bytes' address: each
// face holds its bytes, so an address cannot be reused while its entry lives,
// and nothing hashes 60 KB of font per composition.
LruCache<const FontBytes *, FontFace> faceCache(16);
} // namespace

void FontFace::clearCaches()
{
    shapeCache.clear();
    subsetCache.clear();
}

void FontFace::clearLoadedFaces()
{
    faceCache.clear();
}

std::shared_ptr<const FontFace> FontFace::forBytes(const std::shared_ptr<const FontBytes> &bytes)
{
    if (!bytes)
        throw ComposeError("font data is missing");
    return faceCache.get(bytes.get(), [&] { return std::make_shared<const FontFace>(bytes); });
}

} // namespace fennick
