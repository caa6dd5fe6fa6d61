#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace fennick {

class FontFace;
class FontFallback;

// A run of a paragraph that is shaped as one: one face, one script, one
// embedding level. Byte offsets into the paragraph's UTF-8 text.
struct TextItem
{
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::shared_ptr<const FontFace> face;
    std::uint32_t script = 0; // hb_script_t; 0 when only common characters
    unsigned char level = 0;  // bidi embedding level: odd is right to left
    bool cursive = false;     // a joining script: letter spacing would tear it
    const char *language = "";
};

struct ItemizedParagraph
{
    std::vector<TextItem> items;
    bool rightToLeft = false; // the paragraph's direction
};

// Characters HarfBuzz draws as nothing (joiners, selectors, direction
// marks): no face needs to have them.
bool isHiddenByShaper(char32_t c);

// Splits a paragraph (no line breaks) into items by bidi level, script and
// the face that has its characters: `primary` wherever it has a character
// with its marks, else the first face of the fallback chain that has it, in
// the weight nearest to `weight`. Spaces, digits and punctuation stay in the
// face of the text around them when it has them. A character no face has is
// left to `primary`, which draws its missing glyph. Linear in the text.
ItemizedParagraph itemizeParagraph(std::string_view paragraph, const std::shared_ptr<const FontFace> &primary,
                                   const FontFallback *fallback, int weight);

} // namespace fennick
