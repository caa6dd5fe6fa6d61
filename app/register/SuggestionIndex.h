#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// The names a typed text may stand for: those it begins (in any case), then
// those with a word it begins ("ac" offers "Acme Ltd" before "The Acorn
// Shop"). Built once per list of names; a query scans the folded names and
// their word starts, which for thousands of names is well under a keystroke.
class SuggestionIndex
{
public:
    SuggestionIndex() = default;
    explicit SuggestionIndex(const std::vector<std::string> &names);

    // The indices of up to `limit` names that match, whole-name matches
    // first, each group in the names' order. Nothing for a blank text.
    std::vector<std::size_t> match(std::string_view typed, std::size_t limit) const;
    std::size_t size() const { return m_entries.size(); }

private:
    struct Entry
    {
        std::string folded;
        std::vector<std::size_t> wordStarts; // after the first
    };
    std::vector<Entry> m_entries;
};

} // namespace fennick
