/*
 * Builds the parts that make a PDF a PDF/A-3b e-invoice: an XMP packet, and the PDF objects that
 * carry it, the colour profile and the invoice XML. archiveObjects drives the work: it takes the
 * packet from xmpMetadata, reserves a number for an object before writing it, and returns
 * catalogue entries that refer to those numbers. The catalogue itself is left to the caller, which
 * has to place the returned text inside that dictionary. One PdfInfo feeds both the XMP and the
 * embedded file's dates, so the two agree.
 */
#include "PdfArchive.h"

#include "Deflate.h"
#include "PdfInfo.h"
#include "PdfObjects.h"
#include "PdfSyntax.h"
#include "SrgbProfile.h"
#include "XmlText.h"
#include "XmlTextWriter.h"

#include <cstdint>

namespace fennick {

namespace {
// Used twice: as the namespace the extension schema describes and as the one the fx: prefix is
// bound to. With two different strings the schema would declare other properties than those
// written.
constexpr const char *facturXNamespace = "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#";

// The XMP packet: element names carry their prefixes, texts are made safe.
class XmpWriter : public XmlTextWriter
{
public:
    XmpWriter() : XmlTextWriter("the XMP metadata") {}

    void pi(const char *target, const char *content) { processingInstruction(target, content); }
    void text(const std::string &value) { writeString(xmlSafe(value)); }
    void element(const char *name, const std::string &value)
    {
        start(name);
        text(value);
        end();
    }
    // An rdf:Description of one namespace.
    void description(const char *prefix, const char *uri)
    {
        // The element stays open: the caller adds its properties and closes it, so a section below
        // has one more end() than it has start() calls of its own.
        start("rdf:Description");
        attribute("rdf:about", "");
        namespaceDeclaration(prefix, uri);
    }
};

// Writes one entry of the schema's property list and must be called while that rdf:Seq is open.
// With parseType "Resource" the four fields can stand directly in the rdf:li, without a nested
// rdf:Description.
void property(XmpWriter &w, const char *name, const char *description)
{
    w.start("rdf:li");
    w.attribute("rdf:parseType", "Resource");
    w.element("pdfaProperty:name", name);
    w.element("pdfaProperty:valueType", "Text");
    w.element("pdfaProperty:category", "external");
    w.element("pdfaProperty:description", description);
    w.end();
}
} // namespace

std::string xmpDate(const std::string &pdfDate)
{
    // "D:" YYYY MM DD HH mm SS "Z"
    if (pdfDate.size() < 16 || pdfDate.compare(0, 2, "D:") != 0)
        return {};
    // The length check leaves at least fourteen characters here, so no substr starts past the end.
    // Without the prefix the year is at 0, the month at 4, the day at 6, the hour at 8, the minute
    // at 10 and the second at 12. The input must be in UTC, since a "Z" is written in any case.
    const std::string d = pdfDate.substr(2);
    return d.substr(0, 4) + '-' + d.substr(4, 2) + '-' + d.substr(6, 2) + 'T' + d.substr(8, 2) + ':' + d.substr(10, 2) +
           ':' + d.substr(12, 2) + 'Z';
}

std::string xmpMetadata(const PdfInfo &info)
{
    XmpWriter w;
    // The packet header's "begin" attribute is a byte-order mark.
    w.pi("xpacket", "begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"");
    w.start("x:xmpmeta");
    w.attribute("xmlns:x", "adobe:ns:meta/");
    w.start("rdf:RDF");
    w.attribute("xmlns:rdf", "http://www.w3.org/1999/02/22-rdf-syntax-ns#");

    w.description("pdfaid", "http://www.aiim.org/pdfa/ns/id/");
    w.element("pdfaid:part", "3");
    w.element("pdfaid:conformance", "B");
    w.end();

    // The document information, repeated as PDF/A asks.
    w.description("dc", "http://purl.org/dc/elements/1.1/");
    // XMP holds a title as a set of language alternatives, where x-default marks the one to show
    // when no language matches.
    w.start("dc:title");
    w.start("rdf:Alt");
    w.start("rdf:li");
    w.attribute("xml:lang", "x-default");
    w.text(info.title);
    w.end();
    w.end();
    w.end();
    // An ordered list, even for a single author, because XMP defines dc:creator as a sequence.
    w.start("dc:creator");
    w.start("rdf:Seq");
    w.element("rdf:li", info.author);
    w.end();
    w.end();
    w.end();

    w.description("xmp", "http://ns.adobe.com/xap/1.0/");
    w.element("xmp:CreatorTool", info.creator);
    w.element("xmp:CreateDate", xmpDate(info.creationDate));
    w.end();

    w.description("pdf", "http://ns.adobe.com/pdf/1.3/");
    w.element("pdf:Producer", info.producer);
    w.end();

    // The extension schema that declares the fx: properties below.
    w.description("pdfaExtension", "http://www.aiim.org/pdfa/ns/extension/");
    // Both prefixes are declared on the description just opened, so these calls must come before
    // its first child element starts.
    w.namespaceDeclaration("pdfaSchema", "http://www.aiim.org/pdfa/ns/schema#");
    w.namespaceDeclaration("pdfaProperty", "http://www.aiim.org/pdfa/ns/property#");
    w.start("pdfaExtension:schemas");
    w.start("rdf:Bag");
    w.start("rdf:li");
    w.attribute("rdf:parseType", "Resource");
    w.element("pdfaSchema:schema", "Factur-X PDFA Extension Schema");
    w.element("pdfaSchema:namespaceURI", facturXNamespace);
    w.element("pdfaSchema:prefix", "fx");
    w.start("pdfaSchema:property");
    w.start("rdf:Seq");
    property(w, "DocumentFileName", "The name of the embedded XML document");
    property(w, "DocumentType", "The type of the hybrid document in capital letters, e.g. INVOICE or ORDER");
    property(w, "Version", "The actual version of the standard applying to the embedded XML document");
    property(w, "ConformanceLevel", "The conformance level of the embedded XML document");
    w.end();
    w.end();
    w.end();
    w.end();
    w.end();
    w.end();

    w.description("fx", facturXNamespace);
    // The four names must match those declared with property() above: PDF/A accepts properties
    // outside its own schemas only when an extension schema describes them.
    w.element("fx:DocumentType", "INVOICE");
    w.element("fx:DocumentFileName", facturXFileName);
    w.element("fx:Version", "1.0");
    w.element("fx:ConformanceLevel", "EN 16931");
    w.end();

    w.end(); // rdf:RDF
    w.end(); // x:xmpmeta
    w.pi("xpacket", "end=\"w\"");
    return w.finish();
}

std::string archiveObjects(PdfObjects &pdf, const PdfInfo &info, const PdfArchive &archive)
{
    using pdfsyntax::literalString;
    using pdfsyntax::ref;
    const std::string xmp = xmpMetadata(info);
    const int metadataId = pdf.reserve();
    // Uncompressed, so that tools which only scan for XMP find it.
    pdf.stream(metadataId, "/Type /Metadata /Subtype /XML ", xmp);

    // Deflated on the first call and kept for the life of the process, since the profile is the
    // same for each document.
    static const std::string profile = deflateBytes(srgbProfile(), 9);
    const int profileId = pdf.reserve();
    // /N is the number of colour components: three, for RGB.
    pdf.stream(profileId, "/N 3 /Filter /FlateDecode ", profile);
    const int intentId = pdf.reserve();
    pdf.object(intentId, "<</Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier (sRGB IEC61966-2.1)"
                         " /RegistryName (http://www.color.org) /Info (sRGB IEC61966-2.1) /DestOutputProfile " +
                             ref(profileId) + ">>");

    const std::string date = literalString(info.creationDate);
    const int fileId = pdf.reserve();
    // /Size states the length of the XML before compression. In a PDF name "#2F" is an escaped
    // slash, so the subtype reads text/xml.
    pdf.stream(fileId,
               "/Type /EmbeddedFile /Subtype /text#2Fxml /Params <</Size " + std::to_string(archive.xml.size()) +
                   " /CreationDate " + date + " /ModDate " + date + ">> /Filter /FlateDecode ",
               deflateBytes(archive.xml, 6));
    const int specId = pdf.reserve();
    const std::string name = literalString(facturXFileName);
    // /Alternative declares the XML to be another representation of the same invoice as the pages.
    pdf.object(specId, "<</Type /Filespec /F " + name + " /UF " + name + " /EF <</F " + ref(fileId) + " /UF " +
                           ref(fileId) + ">> /Desc (Factur-X invoice) /AFRelationship /Alternative>>");

    // The file specification is named twice: the name tree is where readers look for attachments,
    // and /AF ties the file to the document as a whole. The leading space lets the text follow
    // other entries.
    return " /Metadata " + ref(metadataId) + " /OutputIntents [" + ref(intentId) +
           "] /Names <</EmbeddedFiles <</Names [" + name + ' ' + ref(specId) + "]>>>> /AF [" + ref(specId) + ']';
}

} // namespace fennick
