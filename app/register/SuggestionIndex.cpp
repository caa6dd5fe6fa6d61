/*
 * Finds names by the beginning of the name or of a word in it. The constructor folds each name
 * once and notes where its later words start; match folds the typed text the same way, so the two
 * can be compared byte by byte. Entries keep the order of the names given, which makes an entry's
 * position the index that match returns.
 */
#include "SuggestionIndex.h"

#include "RegisterRecord.h"

namespace fennick {

namespace {
// Word boundaries in the folded text: ASCII blanks and punctuation. Letters
// of other scripts are bytes >= 0x80 and never split a word.
bool separates(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u < 0x80 && !((u >= '0' && u <= '9') || (u >= 'a' && u <= 'z'));
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}
} // namespace

SuggestionIndex::SuggestionIndex(const std::vector<std::string> &names)
{
    m_entries.reserve(names.size());
    for (const std::string &name : names) {
        Entry entry{foldedForSearch(trimmed(name)), {}};
        // Starts at 1 because match tests the beginning of the name separately. "the acorn shop"
        // gets the word starts 4 and 10.
        for (std::size_t i = 1; i < entry.folded.size(); ++i) {
            if (separates(entry.folded[i - 1]) && !separates(entry.folded[i]))
                entry.wordStarts.push_back(i);
        }
        m_entries.push_back(std::move(entry));
    }
}

std::vector<std::size_t> SuggestionIndex::match(std::string_view typed, std::size_t limit) const
{
    std::vector<std::size_t> whole;
    std::vector<std::size_t> word;
    const std::string query = foldedForSearch(trimmed(typed));
    if (query.empty() || limit == 0)
        return whole;
    for (std::size_t i = 0; i < m_entries.size() && whole.size() < limit; ++i) {
        const Entry &entry = m_entries[i];
        if (entry.folded.starts_with(query)) {
            whole.push_back(i);
            // A name that matches as a whole is not tested by word too, so no index is returned
            // twice.
            continue;
        }
        // The scan goes on even with enough word matches, since a later whole-name match still
        // comes before them.
        if (word.size() >= limit)
            continue;
        for (const std::size_t start : entry.wordStarts) {
            if (std::string_view(entry.folded).substr(start).starts_with(query)) {
                word.push_back(i);
                break;
            }
        }
    }
    for (std::size_t i = 0; i < word.size() && whole.size() < limit; ++i)
        whole.push_back(word[i]);
    return whole;
}

} // namespace fennick
