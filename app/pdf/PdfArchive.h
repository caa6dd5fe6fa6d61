#pragma once

#include <string>

namespace fennick {

class PdfObjects;
struct PdfInfo;

// What turns a PDF into a PDF/A-3b e-invoice: the invoice XML to embed as
// factur-x.xml. Given to PdfWriter::write; without it the writer makes the
// ordinary PDF, byte for byte as before.
struct PdfArchive
{
    std::string xml;
};

inline constexpr const char *facturXFileName = "factur-x.xml";

// The XMP metadata packet of a PDF/A-3b e-invoice: the document information
// repeated as XMP, the PDF/A identification (part 3, conformance B) and the
// Factur-X extension schema with its four properties (INVOICE, the file name,
// version 1.0, conformance level EN 16931).
std::string xmpMetadata(const PdfInfo &info);

// "D:20250305101500Z" as XMP writes it: "2025-03-05T10:15:00Z".
std::string xmpDate(const std::string &pdfDate);

// Writes the objects of a PDF/A-3b e-invoice (the XMP metadata, the sRGB
// output intent, the embedded XML and its file specification); gives the
// catalogue's entries that name them.
std::string archiveObjects(PdfObjects &pdf, const PdfInfo &info, const PdfArchive &archive);

} // namespace fennick
