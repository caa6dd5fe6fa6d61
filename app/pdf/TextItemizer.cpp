/*
 * Cuts a paragraph into runs that can each be shaped with one face, script and bidi level. The
 * text is decoded once into code points with their byte offsets, and the levels, scripts and faces
 * found afterwards are all looked up by the same character index. Scripts are settled before
 * faces, because the choice of a fallback face can depend on them. A last pass compares neighbours
 * and turns index ranges back into byte ranges.
 */
#include "TextItemizer.h"

#include "BidiRuns.h"
#include "FontFace.h"
#include "FontFallback.h"
#include "core/UnicodeText.h"

#include <algorithm>
#include <hb.h>

namespace fennick {

namespace {
struct Char
{
    char32_t code;
    std::uint32_t offset;
};

bool isJoinerOrSelector(char32_t c)
{
    // Besides joiners and variation selectors, this takes in tag characters and the emoji skin
    // tones. The skin tones are missing from isHiddenByShaper because they are drawn, so a face
    // must have them.
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
           (c >= 0xE0020 && c <= 0xE007F) || (c >= 0x1F3FB && c <= 0x1F3FF);
}

bool isMark(hb_unicode_funcs_t *funcs, char32_t c)
{
    switch (hb_unicode_general_category(funcs, c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

bool isCommon(hb_script_t script)
{
    return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN;
}

bool isCursive(hb_script_t script)
{
    switch (script) {
    case HB_SCRIPT_ARABIC:
    case HB_SCRIPT_SYRIAC:
    case HB_SCRIPT_NKO:
    case HB_SCRIPT_MONGOLIAN:
    case HB_SCRIPT_MANDAIC:
    case HB_SCRIPT_ADLAM:
    case HB_SCRIPT_HANIFI_ROHINGYA:
    case HB_SCRIPT_SOGDIAN:
        return true;
    default:
        return false;
    }
}

// Han is written by several languages whose faces draw it differently: kana
// make a paragraph Japanese, hangul Korean; otherwise it is read as Chinese.
const char *hanLanguage(const std::vector<Char> &chars)
{
    // The first kana or hangul found decides for the whole paragraph, so Han before it gets the
    // same language as Han after it.
    for (const Char &c : chars) {
        if ((c.code >= 0x3040 && c.code <= 0x30FF) || (c.code >= 0x31F0 && c.code <= 0x31FF))
            return "ja";
        if ((c.code >= 0xAC00 && c.code <= 0xD7AF) || (c.code >= 0x1100 && c.code <= 0x11FF) ||
            (c.code >= 0x3130 && c.code <= 0x318F))
            return "ko";
    }
    return "zh-Hans";
}

bool hasAll(const FontFace &face, const std::vector<Char> &chars, std::size_t begin, std::size_t end)
{
    // Hidden characters are passed over; otherwise a joiner missing from a face would push its
    // whole cluster to another one.
    for (std::size_t i = begin; i < end; ++i) {
        if (!isHiddenByShaper(chars[i].code) && !face.hasCharacter(chars[i].code))
            return false;
    }
    return true;
}
} // namespace

bool isHiddenByShaper(char32_t c)
{
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF) ||
           (c >= 0xE0020 && c <= 0xE007F) || c == 0x200B || c == 0x2060 || c == 0xFEFF || c == 0x034F ||
           // Direction marks and controls: CLDR's Arabic amounts and dates
           // hold them, and looking them up in the fallback chain embedded
           // two more fonts in every such page for a glyph never seen.
           c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

ItemizedParagraph itemizeParagraph(std::string_view paragraph, const std::shared_ptr<const FontFace> &primary,
                                   const FontFallback *fallback, int weight)
{
    ItemizedParagraph result;
    std::vector<Char> chars;
    chars.reserve(paragraph.size());
    std::u32string codes;
    codes.reserve(paragraph.size());
    for (std::size_t pos = 0; pos < paragraph.size();) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(paragraph, pos, c);
        // A malformed byte becomes U+FFFD and is stepped over alone, so the loop always advances
        // and offsets still point into the original text.
        if (length == 0) {
            c = 0xFFFD;
            length = 1;
        }
        chars.push_back({c, static_cast<std::uint32_t>(pos)});
        codes.push_back(c);
        pos += length;
    }
    if (chars.empty())
        return result;

    // codes has one entry per entry of chars, which lets bidi.level take the same index.
    const BidiRuns bidi(codes);
    result.rightToLeft = bidi.rightToLeft();
    hb_unicode_funcs_t *funcs = hb_unicode_funcs_get_default();

    // Scripts, with common characters taking the script around them.
    std::vector<hb_script_t> scripts(chars.size());
    hb_script_t current = HB_SCRIPT_COMMON;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const hb_script_t script = hb_unicode_script(funcs, chars[i].code);
        if (!isCommon(script))
            current = script;
        scripts[i] = isCommon(script) ? current : script;
    }
    // Common characters at the start had no script before them, so they take the first real one
    // after them: in "12 אב" the digits and the space become Hebrew. With no real script in the
    // paragraph they stay common.
    for (std::size_t i = 0; i < chars.size() && isCommon(scripts[i]); ++i) {
        std::size_t j = i;
        while (j < chars.size() && isCommon(scripts[j]))
            ++j;
        for (std::size_t k = i; k < j && j < chars.size(); ++k)
            scripts[k] = scripts[j];
        break;
    }
    // Stays null until a Han character needs the fallback chain, so hanLanguage scans the
    // paragraph at most once.
    const char *language = nullptr;

    // Faces, one per cluster: a base character with its marks, joiners,
    // selectors and the characters a joiner ties to it.
    std::vector<const FontFace *> faceOf(chars.size(), nullptr);
    // Owns each face chosen, since faceOf and previous hold bare pointers that must stay valid
    // until the items are built.
    std::vector<std::shared_ptr<const FontFace>> keep{primary};
    const FontFace *previous = nullptr;
    for (std::size_t i = 0; i < chars.size();) {
        std::size_t end = i + 1;
        // The character after a U+200D joins the cluster whatever it is: U+1F468 U+200D U+1F4BB is
        // one cluster of three and gets one face.
        while (end < chars.size() &&
               (isMark(funcs, chars[end].code) || isJoinerOrSelector(chars[end].code) || chars[end - 1].code == 0x200D))
            ++end;
        const char32_t base = chars[i].code;
        const FontFace *chosen = nullptr;
        // Asks for the character's own script, not the one it took from its neighbours in scripts;
        // otherwise a space after Hebrew would no longer count as common and would go back to the
        // primary face.
        const bool common = isCommon(hb_unicode_script(funcs, base));
        if (common && previous && hasAll(*previous, chars, i, end))
            chosen = previous;
        else if (hasAll(*primary, chars, i, end))
            chosen = primary.get();
        else if (fallback) {
            const int family = fallback->familyOf(base);
            if (family >= 0) {
                if (!language && scripts[i] == HB_SCRIPT_HAN)
                    language = hanLanguage(chars);
                auto face = fallback->face(family, weight,
                                           scripts[i] == HB_SCRIPT_HAN        ? language
                                           : scripts[i] == HB_SCRIPT_HIRAGANA ? "ja"
                                           : scripts[i] == HB_SCRIPT_KATAKANA ? "ja"
                                           : scripts[i] == HB_SCRIPT_HANGUL   ? "ko"
                                                                              : "");
                // Only the base has to be present here; a mark the face lacks does not rule it
                // out.
                if (face && face->hasCharacter(base)) {
                    chosen = face.get();
                    if (std::find(keep.begin(), keep.end(), face) == keep.end())
                        keep.push_back(std::move(face));
                }
            }
        }
        // Reached when no face took the cluster, for instance without a fallback chain when the
        // primary face has the base but not its mark.
        if (!chosen)
            chosen = previous && previous->hasCharacter(base) ? previous : primary.get();
        for (std::size_t k = i; k < end; ++k)
            faceOf[k] = chosen;
        previous = chosen;
        i = end;
    }

    // Items: where the face, the script or the level changes.
    const auto sharedFace = [&](const FontFace *face) {
        for (const auto &kept : keep) {
            if (kept.get() == face)
                return kept;
        }
        return primary;
    };
    // Past the last character the end is the paragraph's size, so the items cover the text without
    // gaps.
    const auto byteEnd = [&](std::size_t index) {
        return index < chars.size() ? chars[index].offset : static_cast<std::uint32_t>(paragraph.size());
    };
    std::size_t start = 0;
    // Runs one step past the last character to close the final item: for "ab" in one face, script
    // and level, i = 1 continues and i = 2 emits bytes 0 to 2.
    for (std::size_t i = 1; i <= chars.size(); ++i) {
        if (i < chars.size() && faceOf[i] == faceOf[start] && scripts[i] == scripts[start] &&
            bidi.level(i) == bidi.level(start))
            continue;
        TextItem item;
        item.begin = chars[start].offset;
        item.end = byteEnd(i);
        item.face = sharedFace(faceOf[start]);
        item.script = isCommon(scripts[start]) ? 0 : static_cast<std::uint32_t>(scripts[start]);
        item.level = bidi.level(start);
        item.cursive = isCursive(scripts[start]);
        // Han drawn by the primary face gets the language too, but only if other Han in the
        // paragraph needed the fallback chain.
        if (scripts[start] == HB_SCRIPT_HAN && language)
            item.language = language;
        result.items.push_back(std::move(item));
        start = i;
    }
    return result;
}

} // namespace fennick
