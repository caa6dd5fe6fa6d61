#include "GlyphTextMap.h"

#include "TextItemizer.h"
#include "core/UnicodeText.h"

#include <vector>

namespace fennick {

namespace {
// Clusters longer than this (runs of combining marks) are not searched for
// the character behind each glyph, which keeps the work linear.
constexpr std::size_t searchedClusterBytes = 32;

template<typename Visit>
void forEachCluster(const ShapedRun &run, std::uint32_t begin, std::uint32_t end, Visit &&visit)
{
    for (std::uint32_t g = begin; g < end;) {
        std::uint32_t next = g + 1;
        while (next < end && run.glyphs[next].clusterBegin == run.glyphs[g].clusterBegin)
            ++next;
        const ShapedGlyph &first = run.glyphs[g];
        const std::string_view text =
            std::string_view(run.text).substr(first.clusterBegin, first.clusterEnd - first.clusterBegin);
        visit(g, next, text);
        g = next;
    }
}

// A ligature of a right-to-left run stands for its letters from left to
// right, as they are drawn: readers reverse the run's characters, its
// ligatures' included, to bring it into reading order.
std::string reversedCharacters(std::string_view text)
{
    std::vector<std::string_view> characters;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0)
            length = 1;
        characters.push_back(text.substr(pos, length));
        pos += length;
    }
    std::string reversed;
    reversed.reserve(text.size());
    for (auto it = characters.rbegin(); it != characters.rend(); ++it)
        reversed += *it;
    return reversed;
}

// A cluster of one character the shaper hides (a direction mark): drawn as
// the face's space glyph with no advance. Noted, it would make that glyph
// read as the mark, or every space as one, by which came first.
bool isHiddenCharacter(std::string_view text)
{
    if (text.size() < 2 || static_cast<unsigned char>(text[0]) < 0xC0)
        return false;
    char32_t c = 0;
    return decodeUtf8(text, 0, c) == text.size() && isHiddenByShaper(c);
}

bool isSingleSpace(std::string_view text)
{
    char32_t c = 0;
    return !text.empty() && decodeUtf8(text, 0, c) == text.size() && isTrimmedSpace(c);
}
} // namespace

namespace {
// Whether the text is one character (without decoding it).
bool oneCharacter(std::string_view text)
{
    if (text.empty())
        return false;
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return text.size() == length;
}
} // namespace

void GlyphTextMap::note(std::uint32_t glyph, std::string_view text, bool fromCharacter)
{
    if (glyph >= m_slots.size())
        m_slots.resize(std::size_t(glyph) + 1, 0);
    std::uint32_t &slot = m_slots[glyph];
    if (slot == 0) {
        m_entries.push_back(Entry{std::string(text), fromCharacter});
        slot = static_cast<std::uint32_t>(m_entries.size());
        return;
    }
    Entry &entry = m_entries[slot - 1];
    if (entry.text == text)
        return;
    m_conflicts.insert(glyph);
    if (fromCharacter && !entry.fromCharacter)
        entry = Entry{std::string(text), true};
}

const GlyphTextMap::Entry *GlyphTextMap::find(std::uint32_t glyph) const
{
    if (glyph >= m_slots.size() || m_slots[glyph] == 0)
        return nullptr;
    return &m_entries[m_slots[glyph] - 1];
}

std::vector<std::pair<std::uint32_t, const GlyphTextMap::Entry *>> GlyphTextMap::entries() const
{
    std::vector<std::pair<std::uint32_t, const Entry *>> sorted;
    sorted.reserve(m_entries.size());
    for (std::uint32_t glyph = 0; glyph < m_slots.size(); ++glyph) {
        if (const Entry *entry = find(glyph))
            sorted.emplace_back(glyph, entry);
    }
    return sorted;
}

void GlyphTextMap::record(const FontFace &face, const ShapedRun &run, std::uint32_t begin, std::uint32_t end)
{
    if (run.simpleClusters) {
        const std::string_view text = run.text;
        for (std::uint32_t g = begin; g < end; ++g) {
            const ShapedGlyph &glyph = run.glyphs[g];
            const std::string_view cluster = text.substr(glyph.clusterBegin, glyph.clusterEnd - glyph.clusterBegin);
            if (glyph.glyphId != 0 && !(run.mayHoldHidden && isHiddenCharacter(cluster)))
                note(glyph.glyphId, cluster, true);
        }
        return;
    }
    forEachCluster(run, begin, end, [&](std::uint32_t first, std::uint32_t last, std::string_view text) {
        // The common case: one glyph for one character (a letter, or one of
        // its contextual forms).
        if (last == first + 1 && oneCharacter(text)) {
            if (run.glyphs[first].glyphId != 0 && !isHiddenCharacter(text))
                note(run.glyphs[first].glyphId, text, true);
            return;
        }
        for (std::uint32_t g = first; g < last; ++g) {
            const std::uint32_t glyph = run.glyphs[g].glyphId;
            if (glyph == 0)
                continue;
            bool found = false;
            for (std::size_t pos = 0; text.size() <= searchedClusterBytes && pos < text.size();) {
                char32_t c = 0;
                const std::size_t length = decodeUtf8(text, pos, c);
                if (length == 0)
                    break;
                if (face.glyphFor(c) == glyph) {
                    note(glyph, text.substr(pos, length), true);
                    found = true;
                    break;
                }
                pos += length;
            }
            if (!found && g == first && !text.empty())
                note(glyph, run.rightToLeft ? reversedCharacters(text) : std::string(text), false);
        }
    });
}

std::optional<std::string> GlyphTextMap::actualText(const ShapedRun &run, std::uint32_t begin, std::uint32_t end) const
{
    // Readers put right-to-left text in reading order themselves, from where
    // its glyphs stand; a span would make them reverse its text once more.
    if (run.rightToLeft || begin >= end || (run.simpleClusters && m_conflicts.empty()))
        return std::nullopt;
    bool needed = false;
    std::uint32_t textBegin = run.glyphs[begin].clusterBegin;
    std::uint32_t textEnd = textBegin;
    forEachCluster(run, begin, end, [&](std::uint32_t first, std::uint32_t last, std::string_view text) {
        textBegin = std::min(textBegin, run.glyphs[first].clusterBegin);
        textEnd = std::max(textEnd, run.glyphs[first].clusterEnd);
        if (needed)
            return;
        if (last == first + 1 && oneCharacter(text) &&
            (!m_conflicts.count(run.glyphs[first].glyphId) || isHiddenCharacter(text)))
            return; // read as recorded, or invisible
        std::string read;
        for (std::uint32_t g = first; g < last; ++g) {
            if (const Entry *entry = find(run.glyphs[g].glyphId))
                read += entry->text;
        }
        // A space read as another space is no loss.
        if (read != text && !(isSingleSpace(read) && isSingleSpace(text)))
            needed = true;
    });
    if (!needed)
        return std::nullopt;
    return run.text.substr(textBegin, textEnd - textBegin);
}

} // namespace fennick
