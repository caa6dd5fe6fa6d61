#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace fennick {

// The Unicode Bidirectional Algorithm over one paragraph, through FriBidi:
// the embedding level of every character (even: left to right, odd: right to
// left) and the paragraph's direction, taken from its first strong character
// (left to right when it has none).
class BidiRuns
{
public:
    explicit BidiRuns(const std::u32string &paragraph);

    bool rightToLeft() const { return m_rightToLeft; }
    unsigned char level(std::size_t index) const { return m_levels.empty() ? 0 : m_levels[index]; }
    // Whether any character is right to left (most paragraphs have none).
    bool mixed() const { return !m_levels.empty(); }

    // The order in which runs with these levels stand on a line, left to
    // right (rule L2: from the highest level down to the lowest odd one, every
    // sequence at that level or above is reversed).
    static std::vector<std::size_t> visualOrder(const std::vector<unsigned char> &runLevels);

private:
    std::vector<unsigned char> m_levels;
    bool m_rightToLeft = false;
};

} // namespace fennick
