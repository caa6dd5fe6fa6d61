/*
 * Finds the direction of each character of a paragraph and orders runs for display. The
 * constructor asks FriBidi for levels only when the text may need them, and keeps them only if
 * something is right to left; empty levels stand for plain left-to-right text. A caller groups
 * characters of equal level into runs and passes the levels of one line's runs to visualOrder,
 * which needs no FriBidi.
 */
#include "BidiRuns.h"

#include "ComposeError.h"
#include "SharedLibrary.h"

#include <algorithm>
#include <fribidi.h>
#include <numeric>

namespace fennick {

namespace {
// This one list both declares the struct's members and loads them, so a function added here is
// available in both places.
#define FENNICK_FRIBIDI_FUNCTIONS(X)                                                                                   \
    X(fribidi_get_bidi_types)                                                                                          \
    X(fribidi_get_bracket_types)                                                                                       \
    X(fribidi_get_par_embedding_levels_ex)

struct FriBidi
{
    FENNICK_FRIBIDI_FUNCTIONS(FENNICK_LIBRARY_FUNCTION)
};

// Only paragraphs that may hold right-to-left text need FriBidi.
const FriBidi &friBidi()
{
    // Loaded on first use and once only. A failed load is remembered too, so each later call
    // throws again without another try.
    static const std::optional<FriBidi> loaded =
        FENNICK_LOAD_FUNCTIONS(FriBidi, "libfribidi.so.0", FENNICK_FRIBIDI_FUNCTIONS);
    if (!loaded)
        throw ComposeError("Right-to-left text cannot be laid out: libfribidi cannot be loaded.");
    return *loaded;
}

// Below the Hebrew block nothing is right to left and no character is an
// explicit direction control: such paragraphs skip the algorithm.
bool mayHoldRightToLeft(const std::u32string &text)
{
    // A cheap test that may say yes too often: a Chinese paragraph passes it and is then sorted
    // out by its levels.
    return std::any_of(text.begin(), text.end(), [](char32_t c) { return c >= 0x0590; });
}
} // namespace

BidiRuns::BidiRuns(const std::u32string &paragraph)
{
    if (paragraph.empty() || !mayHoldRightToLeft(paragraph))
        return;
    const FriBidi &fribidi = friBidi();
    const auto length = static_cast<FriBidiStrIndex>(paragraph.size());
    std::vector<FriBidiChar> chars(paragraph.begin(), paragraph.end());
    std::vector<FriBidiCharType> types(paragraph.size());
    std::vector<FriBidiBracketType> brackets(paragraph.size());
    std::vector<FriBidiLevel> levels(paragraph.size());
    fribidi.fribidi_get_bidi_types(chars.data(), length, types.data());
    fribidi.fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    // Read and written by FriBidi: it goes in as neutral and comes back as the resolved direction.
    FriBidiParType direction = FRIBIDI_PAR_ON; // from the first strong character
    const FriBidiLevel highest =
        fribidi.fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction, levels.data());
    // FriBidi returns the highest level plus one, so even a paragraph wholly at level 0 gives 1.
    if (highest == 0)
        return; // out of memory inside FriBidi: lay the paragraph out left to right
    m_rightToLeft = FRIBIDI_IS_RTL(direction);
    const bool anyOdd = std::any_of(levels.begin(), levels.end(), [](FriBidiLevel l) { return l & 1; });
    if (!anyOdd && !m_rightToLeft)
        return;
    m_levels.assign(levels.begin(), levels.end());
}

std::vector<std::size_t> BidiRuns::visualOrder(const std::vector<unsigned char> &runLevels)
{
    std::vector<std::size_t> order(runLevels.size());
    std::iota(order.begin(), order.end(), 0);
    if (runLevels.empty())
        return order;
    const unsigned char highest = *std::max_element(runLevels.begin(), runLevels.end());
    unsigned char lowestOdd = 255;
    for (unsigned char level : runLevels) {
        if (level & 1)
            lowestOdd = std::min(lowestOdd, level);
    }
    // 255 is above any level the algorithm gives, so it still standing here means no odd level:
    // logical order is visual order.
    if (lowestOdd == 255)
        return order;
    // Levels {1, 2, 2}, say a Hebrew word followed by two left-to-right runs: level 2 turns 0 1 2
    // into 0 2 1, then level 1 reverses all to 1 2 0. The two inner runs are reversed twice and so
    // read forwards again. Levels are looked up through order, since earlier passes have moved the
    // runs.
    for (int level = highest; level >= lowestOdd; --level) {
        for (std::size_t i = 0; i < order.size();) {
            if (runLevels[order[i]] < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < order.size() && runLevels[order[j]] >= level)
                ++j;
            std::reverse(order.begin() + std::ptrdiff_t(i), order.begin() + std::ptrdiff_t(j));
            i = j;
        }
    }
    return order;
}

} // namespace fennick
