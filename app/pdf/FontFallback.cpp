#include "FontFallback.h"

#include "ComposeError.h"
#include "FontFace.h"
#include "LruCache.h"
#include "MappedFile.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>

namespace fennick {

namespace {
constexpr std::size_t codePointCount = 0x110000;
constexpr unsigned char noFamily = 0xFF;
// Index files are small; refuse anything that is plainly not one.
constexpr std::size_t maxIndexBytes = 4 * 1024 * 1024;

LruCache<std::string, FontFallback> chainCache(4);

// A file named by the index must stay inside the folder.
bool plainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace

FontFallback::FontFallback(std::filesystem::path folder) : m_folder(std::move(folder)) {}

FontFallback::~FontFallback() = default;

std::shared_ptr<const FontFallback> FontFallback::forFolder(const std::filesystem::path &folder)
{
    return chainCache.get(folder.string(), [&] { return std::make_shared<const FontFallback>(folder); });
}

void FontFallback::clearCaches()
{
    chainCache.clear();
}

namespace {
// The next line of the text, without its end.
bool nextLine(std::string_view &text, std::string_view &line)
{
    if (text.empty())
        return false;
    const std::size_t end = text.find('\n');
    line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return true;
}

// The next blank-separated word of a line.
bool nextWord(std::string_view &line, std::string_view &word)
{
    const std::size_t begin = line.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return false;
    line.remove_prefix(begin);
    const std::size_t end = line.find(' ');
    word = line.substr(0, end);
    line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    return true;
}

// One hex number of at most six digits; `at` moves past what was read.
bool readHex(const char *&at, const char *end, std::uint32_t &value)
{
    const auto [next, error] = std::from_chars(at, end, value, 16);
    const bool valid = error == std::errc() && next - at <= 6;
    at = next;
    return valid;
}

// "first" or "first-last" up to the next blank; `at` moves to that blank
// (past a malformed word as a whole).
bool readCodePointRange(const char *&at, const char *end, std::uint32_t &first, std::uint32_t &last)
{
    bool valid = readHex(at, end, first);
    last = first;
    if (valid && at < end && *at == '-') {
        ++at;
        valid = readHex(at, end, last);
    }
    valid = valid && (at == end || *at == ' ');
    while (at < end && *at != ' ')
        ++at;
    return valid;
}

template<typename Number>
bool parseNumber(std::string_view word, Number &value, int base = 10)
{
    const auto parsed = std::from_chars(word.data(), word.data() + word.size(), value, base);
    return parsed.ec == std::errc() && parsed.ptr == word.data() + word.size();
}
} // namespace

void FontFallback::loadIndex() const
{
    std::call_once(m_indexOnce, [this] {
        m_indexRead = true;
        // The file's own size, not the most an index may hold: zeroing 4 MB
        // for a 40 KB file cost more than parsing it.
        std::error_code error;
        const auto size = std::filesystem::file_size(m_folder / "index.txt", error);
        if (error || size > maxIndexBytes)
            return;
        std::ifstream in(m_folder / "index.txt", std::ios::binary);
        if (!in)
            return;
        std::string content(std::size_t(size) + 1, '\0');
        in.read(content.data(), std::streamsize(content.size()));
        content.resize(std::size_t(in.gcount()));
        std::string_view text = content;
        std::string_view line;
        if (text.size() > maxIndexBytes || !nextLine(text, line) || line != "fennick-fallback-fonts 1")
            return;
        std::vector<Family> families;
        while (nextLine(text, line)) {
            std::string_view kind, word;
            if (!nextWord(line, kind))
                continue;
            if (kind == "family") {
                if (families.size() >= noFamily)
                    break; // the byte table holds no more
                families.push_back({});
                if (nextWord(line, word))
                    families.back().name = std::string(word);
            } else if (kind == "face" && !families.empty()) {
                Face face;
                std::string_view file, index, weight, language;
                if (nextWord(line, file) && nextWord(line, index) && nextWord(line, weight) &&
                    nextWord(line, language) && plainFileName(file) && parseNumber(index, face.index) &&
                    parseNumber(weight, face.weight)) {
                    face.file = std::string(file);
                    face.language = std::string(language);
                    families.back().faces.push_back(std::move(face));
                }
            } else if (kind == "covers" && !families.empty()) {
                // Read on the first lookup that gets this far down the chain.
                families.back().coverage.append(line).push_back(' ');
            }
        }
        m_families = std::move(families);
        m_blockOf.assign(codePointCount / 256, 0);
        m_blocks.reserve(256);
        m_blocks.resize(1);
        m_blocks[0].fill(noFamily);
    });
}

void FontFallback::readCoverage(std::size_t family) const
{
    const auto entry = static_cast<unsigned char>(family);
    const std::string &coverage = m_families[family].coverage;
    const char *at = coverage.data();
    const char *const end = at + coverage.size();
    while (at < end) {
        if (*at == ' ') {
            ++at;
            continue;
        }
        std::uint32_t first = 0, last = 0;
        if (!readCodePointRange(at, end, first, last) || first > last || last >= codePointCount)
            continue;
        // Earlier families keep what they cover. Block by block: one code
        // point at a time, the wide ranges (CJK, the symbol faces) cost more
        // than all the rest of a cold composition.
        for (std::uint32_t c = first; c <= last;) {
            const std::uint32_t blockEnd = std::min(last, c | 0xFF);
            unsigned short &block = m_blockOf[c / 256];
            if (block == 0) {
                if (m_blocks.size() >= 0xFFFF)
                    return;
                block = static_cast<unsigned short>(m_blocks.size());
                m_blocks.push_back(m_blocks[0]);
            }
            auto &entries = m_blocks[block];
            for (std::uint32_t k = c % 256; k <= blockEnd % 256; ++k)
                entries[k] = entries[k] == noFamily ? entry : entries[k];
            c = blockEnd + 1;
        }
    }
}

bool FontFallback::indexRead() const
{
    return m_indexRead;
}

std::size_t FontFallback::filesOpened() const
{
    std::lock_guard lock(m_mutex);
    return m_files.size();
}

int FontFallback::familyOf(char32_t codePoint) const
{
    loadIndex();
    if (codePoint >= codePointCount || m_blockOf.empty())
        return -1;
    // Families are read into the table in the chain's order, as far as a
    // lookup needs: Arabic, second in the chain, never waits for the
    // thousands of ranges of the CJK and symbol faces after it.
    std::lock_guard lock(m_coverageMutex);
    unsigned char family = m_blocks[m_blockOf[codePoint / 256]][codePoint % 256];
    while (family == noFamily && m_familiesRead < m_families.size()) {
        readCoverage(m_familiesRead++);
        family = m_blocks[m_blockOf[codePoint / 256]][codePoint % 256];
    }
    if (family == noFamily || family >= m_families.size() || m_families[family].faces.empty())
        return -1;
    return family;
}

std::shared_ptr<const MappedFile> FontFallback::mapped(const std::string &file) const
{
    for (const auto &[name, map] : m_files) {
        if (name == file)
            return map;
    }
    auto map = MappedFile::open(m_folder / file);
    if (map)
        m_files.emplace_back(file, map);
    return map;
}

std::shared_ptr<const FontFace> FontFallback::face(int family, int weight, std::string_view language) const
{
    loadIndex();
    if (family < 0 || std::size_t(family) >= m_families.size())
        return nullptr;
    const std::vector<Face> &faces = m_families[std::size_t(family)].faces;
    // Faces for the language when the family has them, else those of the
    // family's first language.
    const auto languageOf = [&](const Face &face) { return face.language == "*" || face.language == language; };
    const bool anyForLanguage = std::any_of(faces.begin(), faces.end(), languageOf);
    const std::string &firstLanguage = faces.front().language;
    const Face *best = nullptr;
    for (const Face &candidate : faces) {
        if (anyForLanguage ? !languageOf(candidate) : candidate.language != firstLanguage)
            continue;
        if (!best || std::abs(candidate.weight - weight) < std::abs(best->weight - weight))
            best = &candidate;
    }
    if (!best)
        return nullptr;

    std::lock_guard lock(m_mutex);
    if (best->loaded || best->failed)
        return best->loaded;
    try {
        if (auto file = mapped(best->file)) {
            best->loaded = std::make_shared<const FontFace>(file, file->bytes(), best->index);
        }
    } catch (const ComposeError &) {
        // A damaged file: its characters get the missing glyph, the rest of
        // the document still composes.
    }
    best->failed = !best->loaded;
    return best->loaded;
}

} // namespace fennick
