#pragma once

#include "EInvoiceReader.h"
#include "core/ReceivedInvoiceCheck.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// Why a received file shows no invoice; each names what is wrong.
enum class ReceivedFileProblem
{
    none,
    unreadable,          // the file cannot be read (missing, not a regular file)
    tooLarge,            // larger than maxReceivedFileBytes
    xmlUnavailable,      // libxml2 cannot be loaded
    notXml,              // `detail` (the parser's words) at `line`
    doctype,             // declares a DTD
    tooDeep,             // nested deeper than an e-invoice is
    notEInvoice,         // XML of another kind: `detail` is its root element
    pdfUnsupported,      // this build reads no PDFs (Windows)
    pdfUnavailable,      // qpdf cannot be loaded
    pdfDamaged,          // `detail` (qpdf's words)
    pdfWithoutEInvoice,  // a PDF with no factur-x.xml, zugferd-invoice.xml or xrechnung.xml
    attachmentUnreadable // that attachment is compressed in a way not read, or too large
};

// A received e-invoice as opened: the invoice, the check's findings, and
// every document that came with it (BT-125's, and a PDF's other attached
// files, the PDF itself included as the first when it was one).
struct ReceivedFile
{
    enum class Source
    {
        xml,
        pdf
    };
    Source source = Source::xml;
    std::optional<ReceivedInvoice> invoice;
    std::vector<CheckFinding> findings;
    std::vector<ReceivedAttachment> attachments;
    std::string xmlName; // the attachment the invoice was read from ("factur-x.xml")
    ReceivedFileProblem problem = ReceivedFileProblem::none;
    std::string detail;
    int line = 0;
};

// Larger than any e-invoice PDF with its attachments: refused unread.
inline constexpr std::size_t maxReceivedFileBytes = 40 * 1024 * 1024;

// True for the bytes of a PDF ("%PDF-" within its first kilobyte, where
// readers look for it).
bool looksLikePdf(std::string_view bytes);

// An XML e-invoice, or the one attached to a hybrid PDF (Factur-X, ZUGFeRD
// 2, XRechnung), read and checked.
ReceivedFile readReceivedFile(std::string_view bytes);

} // namespace fennick
