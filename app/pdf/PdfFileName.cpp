#include "PdfFileName.h"

#include "core/UnicodeText.h"

#include <algorithm>
#include <array>

namespace fennick {

namespace {
// Names Windows keeps for its devices, whatever the extension: "CON.pdf"
// opens the console. Avoided on every system, so a document gets the same
// name everywhere.
bool isDeviceName(std::string_view name)
{
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
    static constexpr std::array<std::string_view, 4> plain{"CON", "PRN", "AUX", "NUL"};
    if (std::find(plain.begin(), plain.end(), upper) != plain.end())
        return true;
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) && upper[3] >= '0' &&
           upper[3] <= '9';
}
} // namespace

std::string pdfFileName(const InvoiceDocument &document)
{
    const std::string_view number = trimmedView(document.invoiceNumber);
    std::string slug;
    bool inRun = false;
    for (char c : number) {
        const bool kept =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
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
    if (slug.size() > 60)
        slug.resize(60);
    if (isDeviceName(slug))
        slug += '_';
    return slug + ".pdf";
}

} // namespace fennick
