#include "TextLayout.h"

namespace fennick {

namespace {
constexpr double epsilon = 1e-9;

bool isSpaceGlyph(const ShapedRun &run, const ShapedGlyph &glyph)
{
    return glyph.clusterBegin < run.text.size() && run.text[glyph.clusterBegin] == ' ';
}

void wrapParagraph(const std::shared_ptr<const ShapedRun> &run, double scale, double spacing, double maxWidth,
                   std::vector<TextLine> &lines)
{
    const auto &glyphs = run->glyphs;
    const auto count = static_cast<std::uint32_t>(glyphs.size());
    const auto glyphWidth = [&](std::uint32_t i) { return glyphs[i].advance * scale + spacing; };
    if (count == 0) {
        lines.push_back({run, 0, 0, 0});
        return;
    }

    TextLine line{run, 0, 0, 0};
    bool lineHasWord = false;
    std::uint32_t i = 0;
    // Leading spaces of a paragraph are the writer's; they stay.
    while (i < count && isSpaceGlyph(*run, glyphs[i])) {
        line.width += glyphWidth(i);
        line.end = ++i;
    }
    lineHasWord = line.end > 0;
    double pendingSpace = 0;
    while (i < count) {
        const std::uint32_t wordBegin = i;
        double wordWidth = 0;
        while (i < count && !isSpaceGlyph(*run, glyphs[i]))
            wordWidth += glyphWidth(i++);
        const std::uint32_t wordEnd = i;
        double spaceWidth = 0;
        while (i < count && isSpaceGlyph(*run, glyphs[i]))
            spaceWidth += glyphWidth(i++);

        if (lineHasWord && line.width + pendingSpace + wordWidth <= maxWidth + epsilon) {
            line.width += pendingSpace + wordWidth;
            line.end = wordEnd;
        } else {
            if (lineHasWord)
                lines.push_back(line);
            line = {run, wordBegin, wordBegin, 0};
            // A word too wide for a line of its own breaks between characters.
            for (std::uint32_t g = wordBegin; g < wordEnd; ++g) {
                const double w = glyphWidth(g);
                if (line.end > line.begin && line.width + w > maxWidth + epsilon) {
                    lines.push_back(line);
                    line = {run, g, g, 0};
                }
                line.width += w;
                line.end = g + 1;
            }
            lineHasWord = true;
        }
        pendingSpace = spaceWidth;
    }
    lines.push_back(line);
}
} // namespace

double TextBox::lineAdvance() const
{
    return face->lineHeightEm() * style.size + (style.lineHeight - 1) * style.size;
}

TextBox layoutText(const std::shared_ptr<const FontFace> &face, const TextStyle &style, std::string_view text,
                   double maxWidth)
{
    TextBox box;
    box.style = style;
    box.face = face;
    const double scale = style.size / face->unitsPerEm();
    const bool ligatures = style.letterSpacing == 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t newline = text.find('\n', start);
        std::string_view paragraph = text.substr(start, newline == std::string_view::npos ? newline : newline - start);
        if (!paragraph.empty() && paragraph.back() == '\r')
            paragraph.remove_suffix(1);
        wrapParagraph(face->shape(paragraph, ligatures), scale, style.letterSpacing, maxWidth, box.lines);
        if (newline == std::string_view::npos)
            break;
        start = newline + 1;
    }
    for (const TextLine &line : box.lines)
        box.width = std::max(box.width, line.width);
    const double lineHeight = face->lineHeightEm() * style.size;
    const auto n = static_cast<double>(box.lines.size());
    box.height = n * lineHeight + (n - 1) * (style.lineHeight - 1) * style.size;
    box.ascent = double(face->ascender()) / face->unitsPerEm() * style.size;
    return box;
}

} // namespace fennick
