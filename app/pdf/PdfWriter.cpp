#include "PdfWriter.h"

#include "Deflate.h"
#include "EmbeddedFonts.h"
#include "GlyphTextMap.h"
#include "IdleHelpers.h"
#include "PageContent.h"
#include "PdfObjects.h"
#include "PdfSyntax.h"
#include "WriterMemo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>

namespace fennick {

using namespace pdfsyntax;

namespace {

// c m y k -> r g b, each (1 - ink) * (1 - k), as a PostScript calculator
// function.
constexpr std::string_view cmykToRgbFunction =
    "{1 exch sub 4 1 roll 1 exch sub 3 index mul 4 1 roll 1 exch sub 2 index mul 4 1 roll 1 exch sub mul 3 1 roll}";

} // namespace

void PdfWriter::clearCache()
{
    clearFontStreamCache();
}

namespace {
// One file being written: the parts of `PdfWriter::write`, in the order the
// file holds them, and what they hand on to each other.
struct FileWriter
{
    using Program = std::shared_ptr<const FontProgram>;

    double m_pageWidth;
    double m_pageHeight;
    int m_streamLevel;
    const std::vector<Page> &pages;
    const std::vector<std::shared_ptr<const PdfImage>> &images;
    const PdfInfo &info;
    const PdfArchive *archive;
    WriterMemo::Record previous; // what the composition before wrote
    WriterMemo::Record memo;     // what this one writes, for the next
    std::size_t nextOp = 0;      // where in previous.ops the next segment is looked for
    std::vector<FontUse> fonts;
    std::vector<std::uint32_t> fontOfText;
    std::vector<Program> cachedPrograms;
    std::vector<std::optional<SharedWork<Program>>> programs;
    PdfObjects pdf;
    int catalog = 0;
    int pageTree = 0;
    int resources = 0;
    int infoId = 0;
    std::vector<int> pageIds;
    std::size_t textIndex = 0;
    std::string fontResources;
    std::string imageResources;

    // Which glyph ranges of which fonts the pages draw, and the font of each text.
    void gatherFonts()
    {
        // Which glyph ranges of which fonts the pages draw. Fonts are numbered
        // in the order the pages first use them: the bytes must follow from the
        // document alone, never from where the faces happen to lie in memory.
        const auto useOf = [this](const FontFace *face) -> FontUse * {
            for (FontUse &use : fonts) {
                if (use.face.get() == face)
                    return &use;
            }
            return nullptr;
        };
        // The font of each text operation, by its place in `fonts`.
        fontOfText.reserve(previous.ops.size() + 16);
        for (const Page &page : pages) {
            for (const DrawOp &op : page.ops) {
                const auto *text = std::get_if<DrawText>(&op);
                if (!text)
                    continue;
                const TextSegment &segment = text->segment;
                FontUse *use = useOf(segment.face.get());
                if (!use) {
                    use = &fonts.emplace_back(FontUse{segment.face, int(fonts.size()) + 1, {}, {}, {}});
                    // About as many segments as the composition before drew.
                    if (const auto before = previous.fonts.find(segment.face.get()); before != previous.fonts.end()) {
                        use->segments.reserve(before->second.glyphs->segments.size() + 8);
                        use->runs.reserve(before->second.glyphs->runs.size() + 8);
                    }
                }
                fontOfText.push_back(std::uint32_t(use - fonts.data()));
                use->segments.push_back({segment.run.get(), segment.begin, segment.end});
                if (use->runs.empty() || use->runs.back() != segment.run)
                    use->runs.push_back(segment.run);
            }
        }
    }

    // Each font's glyphs, maps and widths: the composition before's where nothing changed.
    void matchFonts()
    {
        // A font drawn with the same ranges as in the composition before has
        // the same glyphs, maps, widths and program.
        cachedPrograms.resize(fonts.size());
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            FontUse &use = fonts[i];
            const auto found = previous.fonts.find(use.face.get());
            if (found != previous.fonts.end() && found->second.glyphs->segments == use.segments) {
                use.glyphs = found->second.glyphs;
                cachedPrograms[i] = found->second.program;
            } else {
                use.glyphs = fontGlyphs(use);
            }
        }
    }

    // The font programs not at hand, made on idle cores meanwhile.
    void startFontPrograms()
    {
        // A font program not made before (subset and deflated) is the largest
        // part of a cold composition and does not depend on the pages: idle
        // cores make them while this thread writes the pages.
        programs.resize(fonts.size());
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            if (!cachedPrograms[i])
                cachedPrograms[i] = fonts[i].face->cachedSubset(fonts[i].glyphs->glyphs);
            if (!cachedPrograms[i])
                programs[i].emplace([glyphs = fonts[i].glyphs] { return glyphs->face->subset(glyphs->glyphs); });
        }
    }

    // The header, and the numbers of the objects written last but named first.
    void header()
    {
        // A keystroke changes the file's size by a few bytes: growing it step
        // by step copied it over several times.
        pdf.out.reserve(previous.fileSize + previous.fileSize / 8 + 4096);
        pdf.out += "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
        catalog = pdf.reserve();
        pageTree = pdf.reserve();
        resources = pdf.reserve();
        infoId = pdf.reserve();
    }

    // A content stream and a page object for each page.
    void pageContents()
    {
        // Content streams, one per page.
        for (const Page &page : pages) {
            std::string content;
            // Each operation writes 30 to 60 bytes, a text line more per glyph;
            // after a keystroke, the page holds about what it held before.
            const std::size_t pageIndex = memo.contentSizes.size();
            content.reserve(std::max(page.ops.size() * 64 + 1024, pageIndex < previous.contentSizes.size()
                                                                      ? previous.contentSizes[pageIndex] + 256
                                                                      : 0));
            double spacing = 0;
            // Where the last text object ended, when nothing was written after
            // it and it was not in a span, and what was drawn last in it: the
            // same line going on reopens it rather than starting another.
            std::size_t textEnd = std::string::npos;
            const DrawText *lastText = nullptr;
            const FontUse *lastUse = nullptr;
            for (const DrawOp &op : page.ops) {
                const auto *text = std::get_if<DrawText>(&op);
                FontUse *textUse = text ? &fonts[fontOfText[textIndex++]] : nullptr;
                auto actualText = text ? textUse->glyphs->unicode.actualText(*text->segment.run, text->segment.begin,
                                                                             text->segment.end)
                                       : std::nullopt;
                if (text && !actualText)
                    actualText = trackedText(*text);
                // A line going on reopens the text object before it, setting
                // only what changed: a right-to-left line changes face at every
                // slash of a date and digit of an amount.
                const bool sameTextObject = text && text->continuesLine && !actualText && textEnd == content.size();
                if (sameTextObject)
                    content.resize(content.size() - 3); // "ET\n"
                if (const auto *rect = std::get_if<FillRect>(&op)) {
                    appendColor(content, rect->color, "rg");
                    const double y = m_pageHeight - rect->y - rect->height;
                    if (rect->cornerRadius > 0) {
                        appendRoundedRect(content, rect->x, y, rect->width, rect->height, rect->cornerRadius);
                    } else {
                        for (double v : {rect->x, y, rect->width, rect->height}) {
                            appendPdfNumber(content, v);
                            content += ' ';
                        }
                        content += "re f\n";
                    }
                } else if (const auto *grid = std::get_if<FillGrid>(&op)) {
                    // One grid step per unit, y downwards from the grid's corner.
                    content += "q\n";
                    appendColor(content, grid->color, "rg");
                    for (double v : {grid->unit, 0.0, 0.0, -grid->unit, grid->x, m_pageHeight - grid->y}) {
                        appendPdfNumber(content, v);
                        content += ' ';
                    }
                    content += "cm\n";
                    for (const GridRect &r : grid->rects)
                        content += std::to_string(r.x) + ' ' + std::to_string(r.y) + ' ' + std::to_string(r.width) +
                                   ' ' + std::to_string(r.height) + " re\n";
                    content += "f\nQ\n";
                } else if (const auto *image = std::get_if<DrawImage>(&op)) {
                    content += "q ";
                    for (double v :
                         {image->width, 0.0, 0.0, image->height, image->x, m_pageHeight - image->y - image->height}) {
                        appendPdfNumber(content, v);
                        content += ' ';
                    }
                    content += "cm /Im" + std::to_string(image->image + 1) + " Do Q\n";
                } else if (text) {
                    const TextSegment &segment = text->segment;
                    if (actualText) {
                        // Readers take this text for the glyphs inside the span.
                        content += "/Span <</ActualText <FEFF";
                        appendUtf16Hex(content, *actualText);
                        content += ">>> BDC\n";
                    }
                    const bool setsSpacing = text->style.letterSpacing != spacing;
                    if (setsSpacing)
                        spacing = text->style.letterSpacing;
                    const bool setsFont =
                        sameTextObject && (textUse != lastUse || text->style.size != lastText->style.size);
                    const bool setsColor = sameTextObject && text->style.color != lastText->style.color;
                    const double y = m_pageHeight - text->baseline;
                    const bool relative = sameTextObject && y == m_pageHeight - lastText->baseline &&
                                          std::fabs(text->x) < 1e9 && std::fabs(lastText->x) < 1e9;
                    const TextOpKey key{
                        segment.run.get(),
                        segment.face.get(),
                        segment.begin,
                        segment.end,
                        textUse->resource,
                        (sameTextObject ? 0u : TextOpKey::opens) | (setsFont ? TextOpKey::setsFont : 0u) |
                            (setsSpacing ? TextOpKey::setsSpacing : 0u) | (setsColor ? TextOpKey::setsColor : 0u) |
                            (relative ? TextOpKey::relative : 0u),
                        text->x,
                        y,
                        text->style.size,
                        spacing,
                        text->style.color.red,
                        text->style.color.green,
                        text->style.color.blue,
                        relative ? lastText->x : 0.0};
                    lastText = text;
                    lastUse = textUse;
                    // An edit changes a few segments and moves the rest along:
                    // look on from the last one found, a few entries ahead.
                    TextOpEntry *found = nullptr;
                    const std::size_t searchEnd = std::min(previous.ops.size(), nextOp + opsLookAhead);
                    for (std::size_t i = nextOp; i < searchEnd; ++i) {
                        if (previous.ops[i].key == key) {
                            found = &previous.ops[i];
                            nextOp = i + 1;
                            break;
                        }
                    }
                    if (found) {
                        content += found->bytes;
                        memo.ops.push_back(std::move(*found));
                    } else {
                        const std::size_t start = content.size();
                        appendTextOperators(content, key, *text, *textUse->glyphs);
                        memo.ops.push_back({key, content.substr(start)});
                    }
                    textEnd = content.size();
                    if (actualText)
                        content += "EMC\n";
                }
            }
            memo.contentSizes.push_back(content.size());
            const int contentId = pdf.reserve();
            if (m_streamLevel == 0) {
                pdf.stream(contentId, "", content);
            } else {
                // A page the edit left as it was is deflated as before. Found
                // by its place, not looked up by its whole text: hashing a
                // page's contents cost a twelfth of an export after an edit.
                WriterMemo::Record::DeflatedPage deflated;
                if (pageIndex < previous.deflatedPages.size() &&
                    previous.deflatedPages[pageIndex].level == m_streamLevel &&
                    previous.deflatedPages[pageIndex].content == content) {
                    deflated = std::move(previous.deflatedPages[pageIndex]);
                } else {
                    deflated.deflated = deflateBytes(content, m_streamLevel);
                    deflated.level = m_streamLevel;
                    deflated.content = std::move(content);
                }
                pdf.stream(contentId, "/Filter /FlateDecode", deflated.deflated);
                memo.deflatedPages.push_back(std::move(deflated));
            }
            const int pageId = pdf.reserve();
            const std::string box = "[0 0 " + exactNumber(m_pageWidth) + ' ' + exactNumber(m_pageHeight) + ']';
            pdf.object(pageId, "<</Type /Page /Parent " + ref(pageTree) + " /MediaBox " + box + " /Resources " +
                                   ref(resources) + " /Contents " + ref(contentId) + ">>");
            pageIds.push_back(pageId);
        }
    }

    // The objects of each font.
    void fontObjects()
    {
        // Fonts.
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            const FontUse &use = fonts[i];
            const Program program = cachedPrograms[i] ? cachedPrograms[i] : programs[i]->get();
            WriterMemo::Record::Font kept{use.glyphs, program};
            kept.firstId = pdf.nextId();
            kept.streamLevel = m_streamLevel;
            // A font the edit did not touch, at the same object numbers, is
            // written as it was: its objects are the same text.
            const auto before = previous.fonts.find(use.face.get());
            int fontId = 0;
            if (!archive && before != previous.fonts.end() && before->second.glyphs == use.glyphs &&
                before->second.program == program && before->second.firstId == kept.firstId &&
                before->second.streamLevel == m_streamLevel && !before->second.starts.empty()) {
                kept.objects = std::move(before->second.objects);
                kept.starts = std::move(before->second.starts);
                pdf.objects(kept.objects, kept.starts);
                fontId = kept.firstId + int(kept.starts.size()) - 1; // the Type0 font comes last
            } else {
                const std::size_t start = pdf.out.size();
                fontId = writeFontObjects(pdf, use, *program, m_streamLevel, archive != nullptr);
                if (!archive) {
                    kept.objects = pdf.out.substr(start);
                    kept.starts = pdf.startsSince(kept.firstId, start);
                }
            }
            memo.fonts.emplace(use.face.get(), std::move(kept));
            fontResources += "/F" + std::to_string(use.resource) + ' ' + ref(fontId) + ' ';
        }
    }

    // The image XObjects.
    void imageObjects()
    {
        // Images.
        for (std::size_t i = 0; i < images.size(); ++i) {
            const PdfImage &image = *images[i];
            const std::string size = "/Width " + std::to_string(image.width) + " /Height " +
                                     std::to_string(image.height) + " /BitsPerComponent 8 ";
            std::string maskRef;
            // An archive's logo is laid on the white page: no transparency.
            const bool flattened = archive && !image.softMask.empty();
            if (!image.softMask.empty() && !flattened) {
                const int maskId = pdf.reserve();
                pdf.stream(maskId,
                           "/Type /XObject /Subtype /Image " + size + "/ColorSpace /DeviceGray /Filter /FlateDecode ",
                           image.softMask);
                maskRef = "/SMask " + ref(maskId) + ' ';
            }
            std::string space = image.components == 1   ? "/DeviceGray"
                                : image.components == 4 ? "/DeviceCMYK"
                                                        : "/DeviceRGB";
            if (archive && image.components == 4) {
                // An archive's colours are sRGB, its output intent's: a CMYK
                // logo (a JPEG passed through) is read through a colour space
                // whose four inks turn into sRGB by the function that turns
                // CMYK into RGB, so no device's CMYK is left to guess.
                const int functionId = pdf.reserve();
                pdf.stream(functionId, "/FunctionType 4 /Domain [0 1 0 1 0 1 0 1] /Range [0 1 0 1 0 1] ",
                           cmykToRgbFunction);
                space = "[/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceRGB " + ref(functionId) + ']';
            }
            std::string entries = "/Type /XObject /Subtype /Image " + size + "/ColorSpace " + space + " /Filter /" +
                                  image.filter + ' ' + maskRef;
            if (image.invertedCmyk)
                entries += "/Decode [1 0 1 0 1 0 1 0] ";
            const int imageId = pdf.reserve();
            pdf.stream(imageId, entries, flattened ? image.onWhite : image.data);
            imageResources += "/Im" + std::to_string(i + 1) + ' ' + ref(imageId) + ' ';
        }
    }

    // The resources every page shares.
    void resourceObject()
    {
        std::string resourceDict = "<</ProcSet [/PDF /Text /ImageC /ImageB]";
        if (!fontResources.empty())
            resourceDict += " /Font <<" + fontResources + ">>";
        if (!imageResources.empty())
            resourceDict += " /XObject <<" + imageResources + ">>";
        resourceDict += ">>";
        pdf.object(resources, resourceDict);
    }

    // The page tree, and the catalogue (with an archive's objects).
    void pageTreeAndCatalog()
    {
        std::string kids;
        for (int id : pageIds)
            kids += ref(id) + ' ';
        pdf.object(pageTree, "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pageIds.size()) + ">>");
        std::string catalogEntries = "/Type /Catalog /Pages " + ref(pageTree);
        if (archive)
            catalogEntries += archiveObjects(pdf, info, *archive);
        pdf.object(catalog, "<<" + catalogEntries + ">>");
    }

    // The document information.
    void infoObject()
    {
        // The information dictionary seldom changes with a keystroke, and a
        // title outside ASCII is written out as UTF-16 character by character.
        memo.info = info;
        if (previous.info == info && !previous.infoObject.empty())
            memo.infoObject = std::move(previous.infoObject);
        else
            memo.infoObject = "<</Title " + infoString(info.title) + " /Author " + infoString(info.author) +
                              " /Creator " + infoString(info.creator) + " /Producer " + infoString(info.producer) +
                              " /CreationDate " + infoString(info.creationDate) + ">>";
        pdf.object(infoId, memo.infoObject);
    }

    std::string finish()
    {
        std::string file = pdf.finish(catalog, infoId, archive != nullptr);
        memo.fileSize = file.size();
        return file;
    }
};
} // namespace

std::string PdfWriter::write(const std::vector<Page> &pages, const std::vector<std::shared_ptr<const PdfImage>> &images,
                             const PdfInfo &info, const PdfArchive *archive) const
{
    FileWriter file{m_pageWidth, m_pageHeight, m_streamLevel, pages,
                    images,      info,         archive,       m_memo ? m_memo->take() : WriterMemo::Record{}};
    file.memo.ops.reserve(file.previous.ops.size() + 16);
    file.gatherFonts();
    file.matchFonts();
    file.startFontPrograms();
    file.header();
    file.pageContents();
    file.fontObjects();
    file.imageObjects();
    file.resourceObject();
    file.pageTreeAndCatalog();
    file.infoObject();
    std::string bytes = file.finish();
    if (m_memo)
        m_memo->keep(std::move(file.memo));
    return bytes;
}

} // namespace fennick
