#include "GlyphTextMap.h"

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

bool isSingleSpace(std::string_view text)
{
    char32_t c = 0;
    return !text.empty() && decodeUtf8(text, 0, c) == text.size() && isTrimmedSpace(c);
}
} // namespace

void GlyphTextMap::record(const FontFace &face, const ShapedRun &run, std::uint32_t begin, std::uint32_t end)
{
    forEachCluster(run, begin, end, [&](std::uint32_t first, std::uint32_t last, std::string_view text) {
        for (std::uint32_t g = first; g < last; ++g) {
            const std::uint32_t glyph = run.glyphs[g].glyphId;
            if (glyph == 0)
                continue;
            if (text.size() <= searchedClusterBytes && !m_fromCharacterMap.count(glyph)) {
                bool found = false;
                for (std::size_t pos = 0; pos < text.size();) {
                    char32_t c = 0;
                    const std::size_t length = decodeUtf8(text, pos, c);
                    if (length == 0)
                        break;
                    if (face.glyphFor(c) == glyph) {
                        m_text[glyph] = std::string(text.substr(pos, length));
                        m_fromCharacterMap.insert(glyph);
                        found = true;
                        break;
                    }
                    pos += length;
                }
                if (found)
                    continue;
            }
            if (g == first && !text.empty())
                m_text.try_emplace(glyph, run.rightToLeft ? reversedCharacters(text) : std::string(text));
        }
    });
}

std::optional<std::string> GlyphTextMap::actualText(const ShapedRun &run, std::uint32_t begin, std::uint32_t end) const
{
    if (begin >= end)
        return std::nullopt;
    // Readers put right-to-left text in reading order themselves, from where
    // its glyphs stand; a span would make them reverse its text once more.
    if (run.rightToLeft)
        return std::nullopt;
    bool needed = false;
    std::uint32_t textBegin = run.glyphs[begin].clusterBegin;
    std::uint32_t textEnd = textBegin;
    forEachCluster(run, begin, end, [&](std::uint32_t first, std::uint32_t last, std::string_view text) {
        textBegin = std::min(textBegin, run.glyphs[first].clusterBegin);
        textEnd = std::max(textEnd, run.glyphs[first].clusterEnd);
        if (needed)
            return;
        std::string read;
        for (std::uint32_t g = first; g < last; ++g) {
            const auto found = m_text.find(run.glyphs[g].glyphId);
            if (found != m_text.end())
                read += found->second;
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
