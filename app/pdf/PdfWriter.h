#pragma once

#include "PageLayout.h"
#include "PdfArchive.h"
#include "PdfImage.h"
#include "PdfInfo.h"
#include "PdfSyntax.h"

#include <memory>
#include <string>
#include <vector>

namespace fennick {

class WriterMemo;

// Serialises laid-out pages into PDF bytes: content streams,
// Type0/CIDFontType2 fonts with subset TrueType programs, exact widths and
// ToUnicode maps, image XObjects and the document information. No
// encryption, outlines, links or annotations.
class PdfWriter
{
public:
    // streamLevel: the deflate level of the page contents and ToUnicode maps;
    // 0 writes them as they are, without a filter.
    // `memo`, when given, holds what the composition before wrote, and
    // takes what this one writes (see WriterMemo).
    PdfWriter(double pageWidth, double pageHeight, int streamLevel = 6, WriterMemo *memo = nullptr)
        : m_pageWidth(pageWidth), m_pageHeight(pageHeight), m_streamLevel(streamLevel), m_memo(memo)
    {}

    // With an archive, the file is a PDF/A-3b e-invoice: XMP metadata, an
    // sRGB output intent, a file identifier, CIDSets, and the XML embedded as
    // factur-x.xml. Without one, the ordinary PDF.
    std::string write(const std::vector<Page> &pages, const std::vector<std::shared_ptr<const PdfImage>> &images,
                      const PdfInfo &info, const PdfArchive *archive = nullptr) const;

    // Forgets the deflated streams kept from earlier compositions (a memo
    // is its holder's to drop).
    static void clearCache();

private:
    double m_pageWidth;
    double m_pageHeight;
    int m_streamLevel;
    WriterMemo *m_memo;
};

} // namespace fennick
