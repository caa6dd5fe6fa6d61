#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// A file embedded in a PDF (its /EmbeddedFiles name tree).
struct PdfAttachment
{
    std::string fileName; // /UF, else /F, as UTF-8
    std::string description;
    std::string mimeType; // the stream's /Subtype: "text/xml"
    std::string content;
    // Not decoded: a filter other than FlateDecode, or larger than the limit.
    bool unreadable = false;
};

struct PdfAttachments
{
    enum class Problem
    {
        none,
        unavailable, // no PDF library in this build or on this system
        damaged      // not a PDF, or one the library cannot read
    };
    Problem problem = Problem::none;
    std::string detail; // the library's words for `damaged`
    std::vector<PdfAttachment> files;
};

// Any one embedded file larger than this is left unread; so is any beyond
// the first maxPdfAttachments.
inline constexpr std::size_t maxPdfAttachmentBytes = 20 * 1024 * 1024;
inline constexpr std::size_t maxPdfAttachments = 100;

// The embedded files of a PDF, read with qpdf (loaded when first needed)
// from its object structure: never by searching the bytes, which a file
// may hold in compressed object streams, or more than once after an
// incremental update. Each stream is inflated with a limit, so a
// compression bomb is refused rather than unpacked. Safe on several
// threads (each call has its own qpdf object).
PdfAttachments readPdfAttachments(std::string_view pdf);

// Whether this build reads PDFs at all (the Windows build does not).
bool pdfAttachmentsSupported();

} // namespace fennick
