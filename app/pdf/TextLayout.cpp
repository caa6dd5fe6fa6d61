#include "TextLayout.h"

#include "BidiRuns.h"
#include "FontFallback.h"
#include "LruCache.h"
#include "TextItemizer.h"
#include "core/UnicodeText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <span>

namespace fennick {

namespace {
constexpr double epsilon = 1e-9;
// Runs of a paragraph of several up to this length are shaped through the
// face's run cache.
constexpr std::size_t shortRunBytes = 8;

// A cluster of one item, the unit lines break between: glyphs [begin, end)
// of the item's run (in visual order), and whether it is a space.
struct Cluster
{
    std::uint32_t item;
    std::uint32_t begin;
    std::uint32_t end;
    std::int32_t advance; // of its glyphs, in the item's font units
    bool space;
};

struct ShapedItem
{
    TextItem item;
    std::shared_ptr<const ShapedRun> run;
};

// A paragraph itemized and shaped once, with its clusters in logical order.
struct ShapedParagraph
{
    std::vector<ShapedItem> items;
    std::vector<Cluster> clusters;
    bool rightToLeft = false;
    bool mixedLevels = false;
};

struct ParagraphKey
{
    const FontFace *face;
    const FontFallback *fallback;
    int weight;
    bool ligatures;
    std::string text;
    bool operator==(const ParagraphKey &) const = default;
};
struct ParagraphKeyHash
{
    std::size_t operator()(const ParagraphKey &key) const
    {
        return std::hash<std::string>()(key.text) ^ std::hash<const void *>()(key.face) * 31 ^
               std::hash<const void *>()(key.fallback) * 7 ^ std::size_t(key.weight) ^ (key.ligatures ? 0x9e37 : 0);
    }
};
std::size_t runBytes(const ShapedRun &run)
{
    return run.text.size() + run.glyphs.size() * sizeof(ShapedGlyph);
}
std::size_t paragraphCost(const ParagraphKey &key, const ShapedParagraph &paragraph)
{
    std::size_t cost = sizeof paragraph + 2 * key.text.size() + paragraph.clusters.size() * sizeof(Cluster);
    for (const ShapedItem &item : paragraph.items)
        cost += sizeof item + runBytes(*item.run);
    return cost;
}
// Keyed by the faces' addresses: a paragraph holds its faces, so an address
// cannot be reused while its entry lives. A long note typed into made a new
// entry of about 50 bytes a character at each pause: 16 MiB holds the
// paragraphs of dozens of documents.
LruCache<ParagraphKey, ShapedParagraph, ParagraphKeyHash> paragraphCache(4096, std::size_t(16) << 20, &paragraphCost);

// A laid-out box, by everything it follows from: a page's texts come back
// with each keystroke, all but the one being typed unchanged. Numbers are
// compared by their bits, so that no value (a NaN) can miss itself and
// pile up entries.
struct BoxKey
{
    const FontFace *face;
    const FontFallback *fallback;
    FontWeight weight;
    // size, red, green, blue, opacity, letter spacing, line height, width,
    // and the smallest size of a line set smaller to fit (-1 for wrapped text)
    std::array<std::uint64_t, 9> numbers;
    std::string text;
    bool operator==(const BoxKey &) const = default;
};
struct BoxKeyHash
{
    std::size_t operator()(const BoxKey &key) const
    {
        std::size_t hash = std::hash<std::string>()(key.text) ^ std::hash<const void *>()(key.face);
        for (std::uint64_t number : key.numbers)
            hash = (hash ^ number) * 0x100000001b3ull;
        return hash;
    }
};
// With the runs its segments keep alive: a box can outlive its paragraph's
// entry.
std::size_t boxCost(const BoxKey &key, const TextBox &box)
{
    std::size_t cost =
        sizeof box + key.text.size() + box.lines.size() * sizeof(TextLine) + box.segments.size() * sizeof(TextSegment);
    const ShapedRun *last = nullptr;
    for (const TextSegment &segment : box.segments) {
        if (segment.run.get() != last)
            cost += runBytes(*segment.run);
        last = segment.run.get();
    }
    return cost;
}
// Holds the faces of its boxes, so an address cannot be reused while its
// entry lives.
LruCache<BoxKey, TextBox, BoxKeyHash> boxCache(2048, std::size_t(8) << 20, &boxCost);

BoxKey boxKey(const std::shared_ptr<const FontFace> &face, const TextStyle &style, std::string_view text,
              double maxWidth, double minimumSize, const FontFallback *fallback)
{
    const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
    return BoxKey{face.get(),
                  fallback,
                  style.weight,
                  {bits(style.size), bits(style.color.red), bits(style.color.green), bits(style.color.blue),
                   bits(style.color.opacity), bits(style.letterSpacing), bits(style.lineHeight), bits(maxWidth),
                   bits(minimumSize)},
                  std::string(text)};
}

bool plainAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Whether every character of the text is one the shaper draws as nothing.
bool onlyHidden(std::string_view text)
{
    if (text.empty() || static_cast<unsigned char>(text[0]) < 0xC0)
        return false;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0 || !isHiddenByShaper(c))
            return false;
        pos += length;
    }
    return true;
}

std::shared_ptr<const ShapedParagraph> shapeParagraph(const std::shared_ptr<const FontFace> &face,
                                                      const FontFallback *fallback, int weight, bool ligatures,
                                                      std::string_view text)
{
    ParagraphKey key{face.get(), fallback, weight, ligatures, std::string(text)};
    return paragraphCache.get(key, [&] {
        auto paragraph = std::make_shared<ShapedParagraph>();
        ItemizedParagraph itemized;
        if (plainAscii(text)) {
            // Every printable ASCII character is in the primary face.
            itemized.items.reserve(1);
            itemized.items.push_back({0, static_cast<std::uint32_t>(text.size()), face, 0, 0, false, ""});
        } else {
            itemized = itemizeParagraph(text, face, fallback, weight);
        }
        paragraph->rightToLeft = itemized.rightToLeft;
        paragraph->items.reserve(itemized.items.size());
        for (TextItem &item : itemized.items) {
            const std::string_view part = text.substr(item.begin, item.end - item.begin);
            std::shared_ptr<const ShapedRun> run;
            // Cached here as part of the paragraph, not as runs as well.
            ShapeOptions options;
            options.ligatures = ligatures;
            if (item.face != face || item.level % 2 == 1) {
                // The primary face's own left-to-right text is shaped as it
                // always was, its script guessed; the rest as itemized.
                options.rightToLeft = item.level % 2 == 1;
                options.script = item.script;
                options.language = item.language;
            }
            if (onlyHidden(part)) {
                // A direction mark on its own (CLDR puts them around Arabic
                // amounts and dates, at a level of their own): nothing to
                // draw, and shaping it made a shape plan for a direction
                // and script the face draws nothing else in.
                auto empty = std::make_shared<ShapedRun>();
                empty->text = std::string(part);
                empty->rightToLeft = options.rightToLeft;
                empty->simpleClusters = true;
                run = std::move(empty);
            } else if (itemized.items.size() > 1 && part.size() <= shortRunBytes) {
                // A short run between others: the space, the currency code
                // or the slash between the digits of an Arabic amount or
                // date, the same in every amount and date of the page.
                // Shaped once per face and direction, not once per
                // paragraph (a quarter of an Arabic page's runs).
                run = item.face->shape(part, options);
            } else {
                run = item.face->shapeUncached(part, options);
            }
            paragraph->mixedLevels = paragraph->mixedLevels || item.level != 0;
            paragraph->items.push_back({std::move(item), std::move(run)});
        }
        std::size_t glyphCount = 0;
        for (const ShapedItem &item : paragraph->items)
            glyphCount += item.run->glyphs.size();
        paragraph->clusters.reserve(glyphCount);
        for (std::uint32_t index = 0; index < paragraph->items.size(); ++index) {
            const ShapedRun &run = *paragraph->items[index].run;
            const auto count = static_cast<std::uint32_t>(run.glyphs.size());
            const auto advanceOf = [&](std::uint32_t begin, std::uint32_t end) {
                std::int32_t advance = 0;
                for (std::uint32_t g = begin; g < end; ++g)
                    advance += run.glyphs[g].advance;
                return advance;
            };
            const auto isSpace = [&](std::uint32_t glyph) {
                const std::uint32_t at = run.glyphs[glyph].clusterBegin;
                return at < run.text.size() && run.text[at] == ' ';
            };
            if (!run.rightToLeft) {
                for (std::uint32_t g = 0; g < count;) {
                    std::uint32_t end = g + 1;
                    while (end < count && run.glyphs[end].clusterBegin == run.glyphs[g].clusterBegin)
                        ++end;
                    paragraph->clusters.push_back({index, g, end, advanceOf(g, end), isSpace(g)});
                    g = end;
                }
            } else {
                for (std::uint32_t g = count; g > 0;) {
                    std::uint32_t begin = g - 1;
                    while (begin > 0 && run.glyphs[begin - 1].clusterBegin == run.glyphs[g - 1].clusterBegin)
                        --begin;
                    paragraph->clusters.push_back({index, begin, g, advanceOf(begin, g), isSpace(begin)});
                    g = begin;
                }
            }
        }
        return std::shared_ptr<const ShapedParagraph>(std::move(paragraph));
    });
}

// A line as a range of the paragraph's clusters.
struct ClusterLine
{
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    double width = 0;
};

class ParagraphLines
{
public:
    ParagraphLines(const ShapedParagraph &paragraph, double size, double spacing)
        : m_paragraph(paragraph), m_size(size), m_spacing(spacing)
    {}

    double clusterWidth(std::uint32_t index) const
    {
        const Cluster &cluster = m_paragraph.clusters[index];
        if (cluster.item != m_scaleItem) {
            const ShapedItem &item = m_paragraph.items[cluster.item];
            m_scaleItem = cluster.item;
            m_scale = m_size / item.item.face->unitsPerEm();
            m_itemSpacing = item.item.cursive ? 0 : m_spacing;
        }
        // Letter spacing follows every glyph.
        return cluster.advance * m_scale + double(cluster.end - cluster.begin) * m_itemSpacing;
    }

    // Wraps the paragraph and adds its lines to the box.
    void wrap(double maxWidth, TextBox &box) const
    {
        const auto &clusters = m_paragraph.clusters;
        const auto count = static_cast<std::uint32_t>(clusters.size());
        ClusterLine line;
        std::uint32_t i = 0;
        // Leading spaces of a paragraph are the writer's; they stay.
        while (i < count && clusters[i].space) {
            line.width += clusterWidth(i);
            line.end = ++i;
        }
        bool lineHasWord = line.end > 0;
        double pendingSpace = 0;
        while (i < count) {
            const std::uint32_t wordBegin = i;
            double wordWidth = 0;
            while (i < count && !clusters[i].space)
                wordWidth += clusterWidth(i++);
            const std::uint32_t wordEnd = i;
            double spaceWidth = 0;
            while (i < count && clusters[i].space)
                spaceWidth += clusterWidth(i++);

            if (lineHasWord && line.width + pendingSpace + wordWidth <= maxWidth + epsilon) {
                line.width += pendingSpace + wordWidth;
                line.end = wordEnd;
            } else {
                if (lineHasWord)
                    add(line, box);
                line = {wordBegin, wordBegin, 0};
                // A word too wide for a line of its own breaks between clusters.
                for (std::uint32_t c = wordBegin; c < wordEnd; ++c) {
                    const double w = clusterWidth(c);
                    if (line.end > line.begin && line.width + w > maxWidth + epsilon) {
                        add(line, box);
                        line = {c, c, 0};
                    }
                    line.width += w;
                    line.end = c + 1;
                }
                lineHasWord = true;
            }
            pendingSpace = spaceWidth;
        }
        add(line, box);
    }

private:
    // The line's segments, one per item it touches (per word, right to
    // left), in logical order, each placed where the bidirectional order
    // puts it.
    void add(const ClusterLine &range, TextBox &box) const
    {
        TextLine line;
        line.width = range.width;
        line.rightToLeft = m_paragraph.rightToLeft;
        line.firstSegment = static_cast<std::uint32_t>(box.segments.size());
        if (m_paragraph.items.size() == 1 && !m_paragraph.mixedLevels) {
            // One face, left to right (most text): the line is one segment.
            const ShapedItem &item = m_paragraph.items.front();
            TextSegment segment;
            segment.face = item.item.face;
            segment.run = item.run;
            segment.cursive = item.item.cursive;
            if (range.end > range.begin) {
                segment.begin = m_paragraph.clusters[range.begin].begin;
                segment.end = m_paragraph.clusters[range.end - 1].end;
            }
            segment.width = range.width;
            box.segments.push_back(std::move(segment));
            line.segmentCount = 1;
            box.lines.push_back(line);
            return;
        }
        for (std::uint32_t c = range.begin; c < range.end;) {
            const Cluster &first = m_paragraph.clusters[c];
            const ShapedItem &item = m_paragraph.items[first.item];
            TextSegment segment;
            segment.face = item.item.face;
            segment.run = item.run;
            segment.cursive = item.item.cursive;
            segment.level = item.item.level;
            segment.begin = first.begin;
            segment.end = first.end;
            const bool rightToLeft = item.run->rightToLeft;
            while (c < range.end && m_paragraph.clusters[c].item == first.item) {
                const Cluster &cluster = m_paragraph.clusters[c];
                // Right to left, each word is a segment of its own, so the
                // words are drawn in reading order (text extraction that
                // follows the drawing order reads them so).
                if (rightToLeft && c > range.begin && m_paragraph.clusters[c - 1].space && !cluster.space &&
                    segment.width > 0)
                    break;
                segment.begin = std::min(segment.begin, cluster.begin);
                segment.end = std::max(segment.end, cluster.end);
                segment.width += clusterWidth(c);
                ++c;
            }
            box.segments.push_back(std::move(segment));
        }
        line.segmentCount = static_cast<std::uint32_t>(box.segments.size()) - line.firstSegment;
        const auto segments = std::span<TextSegment>(box.segments).subspan(line.firstSegment, line.segmentCount);
        double x = 0;
        if (segments.size() < 2) {
            // x = 0: exactly as wide as the line
        } else if (!m_paragraph.mixedLevels) {
            for (TextSegment &segment : segments) {
                segment.x = x;
                x += segment.width;
            }
        } else {
            // Words of one right-to-left run share its level: placed as
            // one run, they keep their order from right to left.
            std::vector<unsigned char> levels;
            levels.reserve(segments.size());
            for (const TextSegment &segment : segments)
                levels.push_back(segment.level);
            for (std::size_t index : BidiRuns::visualOrder(levels)) {
                segments[index].x = x;
                x += segments[index].width;
            }
        }
        // A segment of spaces alone draws nothing: the no-break space
        // between an Arabic amount and its currency code stands at a level
        // of its own, a tenth of such a page's segments. Its place stays
        // empty, and readers still take the gap for a space.
        const auto blank = std::remove_if(box.segments.begin() + line.firstSegment, box.segments.end(),
                                          [](const TextSegment &segment) { return isBlank(segment); });
        line.segmentCount -= static_cast<std::uint32_t>(box.segments.end() - blank);
        box.segments.erase(blank, box.segments.end());
        box.lines.push_back(line);
    }

    // Whether every character a segment draws is white space or one the
    // shaper hides (a direction mark). The ogham space mark is drawn as a
    // stroke.
    static bool isBlank(const TextSegment &segment)
    {
        const ShapedRun &run = *segment.run;
        for (std::uint32_t g = segment.begin; g < segment.end; ++g) {
            const ShapedGlyph &glyph = run.glyphs[g];
            for (std::size_t pos = glyph.clusterBegin; pos < glyph.clusterEnd && pos < run.text.size();) {
                char32_t c = 0;
                const std::size_t length = decodeUtf8(run.text, pos, c);
                const bool space = isTrimmedSpace(c) && c != 0x1680;
                if (length == 0 || !(space || isHiddenByShaper(c)))
                    return false;
                pos += length;
            }
        }
        return true;
    }

    const ShapedParagraph &m_paragraph;
    double m_size;
    double m_spacing;
    mutable std::uint32_t m_scaleItem = std::numeric_limits<std::uint32_t>::max();
    mutable double m_scale = 0;
    mutable double m_itemSpacing = 0;
};
} // namespace

int numericWeight(FontWeight weight)
{
    switch (weight) {
    case FontWeight::semiBold:
        return 600;
    case FontWeight::bold:
        return 700;
    case FontWeight::extraBold:
        return 800;
    case FontWeight::regular:
        break;
    }
    return 400;
}

double TextBox::lineAdvance() const
{
    return face->lineHeightEm() * style.size + (style.lineHeight - 1) * style.size;
}

namespace {
// Control characters (U+0000–U+001F) are never drawn, so they must not reach
// the text layer either, where a reader would copy them out: a tab reads as
// the space it looks like, the others go. Line ends stay, they end paragraphs.
// Text without them is used as it is.
std::string_view withoutControls(std::string_view text, std::string &cleaned)
{
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\r'; };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    cleaned.reserve(text.size());
    for (char c : text) {
        if (c == '\t')
            cleaned += ' ';
        else if (!isControl(c))
            cleaned += c;
    }
    return cleaned;
}

TextBox layoutTextUncached(const std::shared_ptr<const FontFace> &face, const TextStyle &style, std::string_view given,
                           double maxWidth, const FontFallback *fallback)
{
    std::string cleaned;
    const std::string_view text = withoutControls(given, cleaned);
    TextBox box;
    box.style = style;
    box.face = face;
    const bool ligatures = style.letterSpacing == 0;
    const int weight = numericWeight(style.weight);
    std::size_t start = 0;
    while (true) {
        const std::size_t newline = text.find('\n', start);
        std::string_view paragraph = text.substr(start, newline == std::string_view::npos ? newline : newline - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        const auto shaped = shapeParagraph(face, fallback, weight, ligatures, paragraph);
        ParagraphLines(*shaped, style.size, style.letterSpacing).wrap(maxWidth, box);
        if (newline == std::string_view::npos)
            break;
        start = newline + 1;
    }
    for (const TextLine &line : box.lines)
        box.width = std::max(box.width, line.width);
    const double lineHeight = face->lineHeightEm() * style.size;
    const auto n = static_cast<double>(box.lines.size());
    box.height = n * lineHeight + (n - 1) * (style.lineHeight - 1) * style.size;
    box.ascent = double(face->ascender()) / face->unitsPerEm() * style.size;
    return box;
}
} // namespace

TextBox layoutText(const std::shared_ptr<const FontFace> &face, const TextStyle &style, std::string_view text,
                   double maxWidth, const FontFallback *fallback)
{
    return *boxCache.get(boxKey(face, style, text, maxWidth, -1, fallback), [&] {
        return std::make_shared<const TextBox>(layoutTextUncached(face, style, text, maxWidth, fallback));
    });
}

namespace {
TextBox layoutOneLineUncached(const std::shared_ptr<const FontFace> &face, const TextStyle &style,
                              std::string_view text, double maxWidth, double minimumSize, const FontFallback *fallback)
{
    constexpr double unbounded = 1e300;
    TextBox box = layoutTextUncached(face, style, text, unbounded, fallback);
    // Width grows with the size (letter spacing aside), so one or two
    // proportional steps land within a hair of the column.
    for (int step = 0; step < 3 && box.width > maxWidth + epsilon && box.style.size > minimumSize; ++step) {
        TextStyle smaller = box.style;
        smaller.size = std::max(minimumSize, box.style.size * maxWidth / box.width * (1 - 1e-9));
        box = layoutTextUncached(face, smaller, text, unbounded, fallback);
    }
    // Only text far longer than any amount gets here: wrapped at the
    // smallest size rather than run into its neighbours.
    if (box.width > maxWidth + epsilon)
        box = layoutTextUncached(face, box.style, text, maxWidth, fallback);
    return box;
}
} // namespace

TextBox layoutOneLine(const std::shared_ptr<const FontFace> &face, const TextStyle &style, std::string_view text,
                      double maxWidth, double minimumSize, const FontFallback *fallback)
{
    return *boxCache.get(boxKey(face, style, text, maxWidth, minimumSize, fallback), [&] {
        return std::make_shared<const TextBox>(
            layoutOneLineUncached(face, style, text, maxWidth, minimumSize, fallback));
    });
}

void clearLayoutCaches()
{
    boxCache.clear();
    paragraphCache.clear();
}

} // namespace fennick
