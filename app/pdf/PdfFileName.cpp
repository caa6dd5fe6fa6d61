/*
 * Reduces the invoice number to an ASCII slug in one pass over its bytes, then trims, shortens and
 * adds the extension.
 */
#include "PdfFileName.h"

#include "core/UnicodeText.h"

namespace fennick {

std::string pdfFileName(const InvoiceDocument &document)
{
    const std::string_view number = trimmedView(document.invoiceNumber);
    std::string slug;
    bool inRun = false;
    for (char c : number) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        // A kept "-" also ends a run, so "A - B" gives "A---B".
        if (kept) {
            slug += c;
            inRun = false;
        } else if (!inRun) {
            slug += '-'; // a multi-byte letter is one run, like any other
            inRun = true;
        }
    }
    const std::size_t begin = slug.find_first_not_of('-');
    if (begin == std::string::npos)
        return "invoice.pdf";
    slug = slug.substr(begin, slug.find_last_not_of('-') - begin + 1);
    // Only ASCII is left, so the cut cannot split a character; with ".pdf" the limit is 64.
    if (slug.size() > 60)
        slug.resize(60);
    return slug + ".pdf";
}

} // namespace fennick
