#pragma once

#include "FontSet.h"
#include "PageLayout.h"
#include "PdfImage.h"
#include "core/Clock.h"
#include "core/InvoiceDocument.h"

#include <string>

namespace fennick {

class WriterMemo;

// A4 in points, as PDF readers measure it.
inline constexpr double a4Width = 595.275590551181;
inline constexpr double a4Height = 841.8897637795275;
// US Letter, 8.5 x 11 inches.
inline constexpr double letterWidth = 612;
inline constexpr double letterHeight = 792;

// What a composition is for. The preview is composed again after every
// pause in typing, handed to the rasteriser in memory and thrown away at the
// next, so its page contents and ToUnicode maps are not compressed at all
// (deflating them was a fifth of an edit; the rasteriser reads them as
// fast); an exported file deflates them at level 6. Font programs are the
// same either way (they are cached across compositions).
enum class ComposePurpose
{
    exportFile,
    preview
};

// Turns a document into the bytes of a finished PDF: the same bytes serve the
// live preview and the exported file. Never changes its input, and may run
// on several threads at once with the same fonts. Give it a normalisedCopy of
// the document. With a `memo`, what the composition before wrote into it
// spares this one the work (a keystroke later, most of it); the bytes are
// the same without.
//
// Throws ComposeError when the fonts cannot be used or a block that is never
// split is taller than a page allows or the text is longer than any page
// could hold (TextBudget.h); no partial PDF is returned.
std::string compose(const InvoiceDocument &document, const FontSet &fonts, const Clock &clock = Clock::system(),
                    ComposePurpose purpose = ComposePurpose::exportFile, WriterMemo *memo = nullptr);

// The laid-out pages before they are written: what compose draws, for
// callers that inspect the layout rather than the bytes, and for a preview
// that draws them itself. Every page is pageWidth x pageHeight points.
struct ComposedPages
{
    std::vector<Page> pages;
    std::vector<std::shared_ptr<const PdfImage>> images;
    double pageWidth = 0;
    double pageHeight = 0;
};
ComposedPages layOutDocument(const InvoiceDocument &document, const FontSet &fonts);

// The PDF of pages laid out for the document: compose is layOutDocument and
// this.
std::string writeComposedPdf(const ComposedPages &composed, const InvoiceDocument &document,
                             const Clock &clock = Clock::system(), ComposePurpose purpose = ComposePurpose::exportFile,
                             WriterMemo *memo = nullptr);

// A composition with the pages it wrote, for a preview that draws them
// rather than rasterising the bytes. The pages are immutable and may be
// read on any thread.
struct Composition
{
    std::string pdf;
    std::shared_ptr<const ComposedPages> pages;
};
Composition composeWithPages(const InvoiceDocument &document, const FontSet &fonts,
                             const Clock &clock = Clock::system(), ComposePurpose purpose = ComposePurpose::exportFile,
                             WriterMemo *memo = nullptr);

// Empties the caches of what compositions made (shaped text, subsets,
// deflated streams, the decoded logo, payment codes), so a benchmark can
// measure a document composed for the first time. The loaded fonts stay.
void clearCompositionCaches();

// Forgets the loaded fonts as well: the parsed faces with the shape plans
// and layout tables HarfBuzz keeps in them, the fallback chains with their
// index and the files they opened. With clearCompositionCaches, what a
// process starts with.
void clearLoadedFonts();

} // namespace fennick
