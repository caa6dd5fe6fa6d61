/*
 * Turns the bytes of a received file into an invoice with findings and attachments, or into a
 * problem that says why not. Bytes are sorted by size and by the PDF mark: XML goes straight to
 * the reader, while a PDF is opened for its attached XML, which then takes the same route. Each
 * failure fills in problem and returns early, so invoice is set only when problem is still none.
 */
#include "ReceivedFile.h"

#include "PdfAttachments.h"

#include <algorithm>
#include <array>

namespace fennick {

namespace {
// The names the hybrid formats give their XML: Factur-X and ZUGFeRD 2.1,
// ZUGFeRD 2.0, XRechnung in a PDF.
constexpr std::array<std::string_view, 3> invoiceNames = {"factur-x.xml", "zugferd-invoice.xml", "xrechnung.xml"};

std::string lowered(std::string text)
{
    // Changes A to Z only, whatever the locale; bytes above 127 pass through, so UTF-8 names stay
    // intact.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

ReceivedFileProblem problemOf(EInvoiceReadError::Kind kind)
{
    switch (kind) {
    case EInvoiceReadError::Kind::unavailable:
        return ReceivedFileProblem::xmlUnavailable;
    case EInvoiceReadError::Kind::tooLarge:
        return ReceivedFileProblem::tooLarge;
    case EInvoiceReadError::Kind::notXml:
        return ReceivedFileProblem::notXml;
    case EInvoiceReadError::Kind::doctype:
        return ReceivedFileProblem::doctype;
    case EInvoiceReadError::Kind::tooDeep:
        return ReceivedFileProblem::tooDeep;
    case EInvoiceReadError::Kind::notEInvoice:
        return ReceivedFileProblem::notEInvoice;
    }
    return ReceivedFileProblem::notXml;
}

void readXml(ReceivedFile &file, std::string_view xml)
{
    EInvoiceReading reading = readEInvoiceXml(xml);
    if (!reading.invoice) {
        file.problem = problemOf(reading.error.kind);
        file.detail = std::move(reading.error.detail);
        file.line = reading.error.line;
        return;
    }
    file.findings = checkReceivedInvoice(*reading.invoice);
    for (ReceivedAttachment &attachment : reading.invoice->attachments) {
        // Entries that are mere references have no bytes to hand out; the invoice keeps them in
        // its own list.
        if (!attachment.content.empty())
            file.attachments.push_back(attachment);
    }
    // Moved last, since the check and the loop above still read the invoice.
    file.invoice = std::move(reading.invoice);
}
} // namespace

bool looksLikePdf(std::string_view bytes)
{
    return bytes.substr(0, 1024).find("%PDF-") != std::string_view::npos;
}

ReceivedFile readReceivedFile(std::string_view bytes)
{
    ReceivedFile file;
    if (bytes.size() > maxReceivedFileBytes) {
        file.problem = ReceivedFileProblem::tooLarge;
        return file;
    }
    if (!looksLikePdf(bytes)) {
        readXml(file, bytes);
        return file;
    }
    file.source = ReceivedFile::Source::pdf;
    if (!pdfAttachmentsSupported()) {
        file.problem = ReceivedFileProblem::pdfUnsupported;
        return file;
    }
    PdfAttachments attached = readPdfAttachments(bytes);
    if (attached.problem != PdfAttachments::Problem::none) {
        file.problem = attached.problem == PdfAttachments::Problem::unavailable ? ReceivedFileProblem::pdfUnavailable
                                                                                : ReceivedFileProblem::pdfDamaged;
        file.detail = std::move(attached.detail);
        return file;
    }
    // The first match in the PDF's order wins; the names compare without regard to ASCII case, so
    // Factur-X.xml is found.
    const auto invoice = std::find_if(attached.files.begin(), attached.files.end(), [](const PdfAttachment &f) {
        return std::find(invoiceNames.begin(), invoiceNames.end(), lowered(f.fileName)) != invoiceNames.end();
    });
    if (invoice == attached.files.end()) {
        file.problem = ReceivedFileProblem::pdfWithoutEInvoice;
        return file;
    }
    // Set before the content is tried, so the name is known even when reading fails.
    file.xmlName = invoice->fileName;
    if (invoice->unreadable) {
        file.problem = ReceivedFileProblem::attachmentUnreadable;
        file.detail = invoice->fileName;
        return file;
    }
    readXml(file, invoice->content);
    // A failed reading returns without the PDF's other files.
    if (!file.invoice)
        return file;
    // The PDF's other files (and its XML, for whoever wants it) after those
    // the XML carries itself.
    for (PdfAttachment &attachment : attached.files) {
        if (attachment.unreadable)
            continue;
        ReceivedAttachment received;
        received.fileName = attachment.fileName;
        received.description = attachment.description;
        received.mimeType = attachment.mimeType;
        // Moving is possible only now: readXml has finished with the invoice's content, which it
        // read as a view into this same list.
        received.content = std::move(attachment.content);
        file.attachments.push_back(std::move(received));
    }
    return file;
}

} // namespace fennick
