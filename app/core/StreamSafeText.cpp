#include "StreamSafeText.h"

#include "IcuDataSource.h"
#include "UnicodeText.h"

#include <array>

#include <unicode/uchar.h>
#include <unicode/unorm.h>
#include <unicode/unorm2.h>

namespace fennick {

namespace {
// Non-starters at the start and at the end of a code point's compatibility
// decomposition, and its length in code points.
struct NonStarters
{
    int leading = 0;
    int trailing = 0;
    int length = 1;
};

bool isNonStarter(UChar32 c)
{
    return u_getCombiningClass(c) != 0;
}

NonStarters nonStarters(char32_t codePoint)
{
    // Everything below the combining diacritical marks is a starter that
    // decomposes into starters.
    if (codePoint < 0x300)
        return {};
    IcuDataSource::ensure();
    static const UNormalizer2 *nfkd = [] {
        UErrorCode error = U_ZERO_ERROR;
        const UNormalizer2 *instance = unorm2_getNFKDInstance(&error);
        return U_SUCCESS(error) ? instance : nullptr;
    }();
    const auto c = static_cast<UChar32>(codePoint);
    // Most characters, combining marks included, are their own decomposition:
    // a quick-check lookup says so without decomposing.
    if (u_getIntPropertyValue(c, UCHAR_NFKD_QUICK_CHECK) == UNORM_YES) {
        const int count = isNonStarter(c) ? 1 : 0;
        return {count, count, 1};
    }
    UChar buffer[32];
    UErrorCode error = U_ZERO_ERROR;
    const int32_t units = nfkd ? unorm2_getDecomposition(nfkd, c, buffer, 32, &error) : -1;
    if (units <= 0 || U_FAILURE(error)) {
        const int count = isNonStarter(c) ? 1 : 0;
        return {count, count, 1};
    }
    NonStarters result{0, 0, 0};
    bool starterSeen = false;
    for (int32_t i = 0; i < units;) {
        UChar32 part;
        U16_NEXT(buffer, i, units, part);
        ++result.length;
        if (isNonStarter(part)) {
            ++result.trailing;
            if (!starterSeen)
                ++result.leading;
        } else {
            starterSeen = true;
            result.trailing = 0;
        }
    }
    return result;
}
} // namespace

std::string streamSafe(std::string_view text)
{
    // A text repeats few distinct characters; remembering the last lookups
    // halves the cost of a long run of marks.
    struct Remembered
    {
        char32_t codePoint = 0xFFFFFFFF;
        NonStarters counts;
    };
    std::array<Remembered, 64> remembered{};
    std::string out;
    bool changed = false;
    std::size_t kept = 0; // bytes of text copied to out, once something changed
    int run = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(text, pos, c);
        if (length == 0) { // not UTF-8: kept as it is, and it breaks no run
            ++pos;
            continue;
        }
        Remembered &slot = remembered[c % remembered.size()];
        if (slot.codePoint != c)
            slot = {c, nonStarters(c)};
        const NonStarters counts = slot.counts;
        bool drop = false;
        if (counts.leading == counts.length) { // only non-starters
            if (run + counts.length > maxNonStarterRun)
                drop = true;
            else
                run += counts.length;
        } else {
            run = counts.trailing;
        }
        if (drop) {
            if (!changed) {
                out.reserve(text.size());
                changed = true;
            }
            out.append(text.substr(kept, pos - kept));
            kept = pos + length;
        }
        pos += length;
    }
    if (!changed)
        return std::string(text);
    out.append(text.substr(kept));
    return out;
}

} // namespace fennick
