#include "FontFallback.h"

#include "ComposeError.h"
#include "FontFace.h"
#include "LruCache.h"
#include "MappedFile.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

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

std::uint64_t faceKey(const std::filesystem::path &folder, const std::string &file, unsigned index)
{
    const std::string name = (folder / file).string() + '#' + std::to_string(index);
    return contentHash(name) ^ 0xfa11bac4ull;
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

void FontFallback::loadIndex() const
{
    std::call_once(m_indexOnce, [this] {
        m_indexRead = true;
        std::ifstream in(m_folder / "index.txt", std::ios::binary);
        if (!in)
            return;
        std::string text;
        text.resize(maxIndexBytes + 1);
        in.read(text.data(), std::streamsize(text.size()));
        text.resize(std::size_t(in.gcount()));
        if (text.size() > maxIndexBytes || text.rfind("fennick-fallback-fonts 1\n", 0) != 0)
            return;
        std::vector<unsigned char> familyOf(codePointCount, noFamily);
        std::vector<Family> families;
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            std::istringstream words(line);
            std::string kind;
            words >> kind;
            if (kind == "family") {
                if (families.size() >= noFamily)
                    break; // the byte table holds no more
                families.push_back({});
                words >> families.back().name;
            } else if (kind == "face" && !families.empty()) {
                Face face;
                words >> face.file >> face.index >> face.weight >> face.language;
                if (words && plainFileName(face.file))
                    families.back().faces.push_back(std::move(face));
            } else if (kind == "covers" && !families.empty()) {
                const auto family = static_cast<unsigned char>(families.size() - 1);
                std::string range;
                while (words >> range) {
                    unsigned long first = 0, last = 0;
                    const char *begin = range.data();
                    const char *end = begin + range.size();
                    auto parsed = std::from_chars(begin, end, first, 16);
                    last = first;
                    if (parsed.ec == std::errc() && parsed.ptr < end && *parsed.ptr == '-')
                        parsed = std::from_chars(parsed.ptr + 1, end, last, 16);
                    if (parsed.ec != std::errc() || first > last || last >= codePointCount)
                        continue;
                    // Earlier families keep what they cover.
                    for (unsigned long c = first; c <= last; ++c) {
                        if (familyOf[c] == noFamily)
                            familyOf[c] = family;
                    }
                }
            }
        }
        m_families = std::move(families);
        m_familyOf = std::move(familyOf);
    });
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
    if (codePoint >= m_familyOf.size())
        return -1;
    const unsigned char family = m_familyOf[codePoint];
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
            best->loaded = std::make_shared<const FontFace>(file, file->bytes(), best->index,
                                                            faceKey(m_folder, best->file, best->index));
        }
    } catch (const ComposeError &) {
        // A damaged file: its characters get the missing glyph, the rest of
        // the document still composes.
    }
    best->failed = !best->loaded;
    return best->loaded;
}

} // namespace fennick
