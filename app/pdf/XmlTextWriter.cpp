#include "XmlTextWriter.h"

#include <optional>
#include <stdexcept>
#include <type_traits>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace fennick {

// The libxml2 functions the writer calls. Only e-invoices write XML, yet
// loading libxml2 with the program (and the ICU and C++ libraries it pulls
// in) was a third of every fennick-render run; on Linux it is loaded the
// first time a writer is made. The Windows build links it in.
struct LibXml2
{
    decltype(&::xmlInitParser) initParser;
    decltype(&::xmlBufferCreate) bufferCreate;
    decltype(&::xmlBufferFree) bufferFree;
    decltype(&::xmlBufferContent) bufferContent;
    decltype(&::xmlBufferLength) bufferLength;
    decltype(&::xmlNewTextWriterMemory) newTextWriterMemory;
    decltype(&::xmlFreeTextWriter) freeTextWriter;
    decltype(&::xmlTextWriterSetIndent) setIndent;
    decltype(&::xmlTextWriterSetIndentString) setIndentString;
    decltype(&::xmlTextWriterStartDocument) startDocument;
    decltype(&::xmlTextWriterEndDocument) endDocument;
    decltype(&::xmlTextWriterWritePI) writePI;
    decltype(&::xmlTextWriterStartElement) startElement;
    decltype(&::xmlTextWriterStartElementNS) startElementNS;
    decltype(&::xmlTextWriterEndElement) endElement;
    decltype(&::xmlTextWriterWriteAttribute) writeAttribute;
    decltype(&::xmlTextWriterWriteAttributeNS) writeAttributeNS;
    decltype(&::xmlTextWriterWriteString) writeString;
};

namespace {
const xmlChar *x(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

#ifdef _WIN32
std::optional<LibXml2> loadLibXml2()
{
    return LibXml2{xmlInitParser,
                   xmlBufferCreate,
                   xmlBufferFree,
                   xmlBufferContent,
                   xmlBufferLength,
                   xmlNewTextWriterMemory,
                   xmlFreeTextWriter,
                   xmlTextWriterSetIndent,
                   xmlTextWriterSetIndentString,
                   xmlTextWriterStartDocument,
                   xmlTextWriterEndDocument,
                   xmlTextWriterWritePI,
                   xmlTextWriterStartElement,
                   xmlTextWriterStartElementNS,
                   xmlTextWriterEndElement,
                   xmlTextWriterWriteAttribute,
                   xmlTextWriterWriteAttributeNS,
                   xmlTextWriterWriteString};
}
#else
std::optional<LibXml2> loadLibXml2()
{
    // By its soname only, from the system's library path: the version the
    // program was built against.
    void *library = dlopen("libxml2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    LibXml2 functions{};
    bool complete = true;
    const auto resolve = [&](auto &function, const char *name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        complete = complete && function;
    };
    resolve(functions.initParser, "xmlInitParser");
    resolve(functions.bufferCreate, "xmlBufferCreate");
    resolve(functions.bufferFree, "xmlBufferFree");
    resolve(functions.bufferContent, "xmlBufferContent");
    resolve(functions.bufferLength, "xmlBufferLength");
    resolve(functions.newTextWriterMemory, "xmlNewTextWriterMemory");
    resolve(functions.freeTextWriter, "xmlFreeTextWriter");
    resolve(functions.setIndent, "xmlTextWriterSetIndent");
    resolve(functions.setIndentString, "xmlTextWriterSetIndentString");
    resolve(functions.startDocument, "xmlTextWriterStartDocument");
    resolve(functions.endDocument, "xmlTextWriterEndDocument");
    resolve(functions.writePI, "xmlTextWriterWritePI");
    resolve(functions.startElement, "xmlTextWriterStartElement");
    resolve(functions.startElementNS, "xmlTextWriterStartElementNS");
    resolve(functions.endElement, "xmlTextWriterEndElement");
    resolve(functions.writeAttribute, "xmlTextWriterWriteAttribute");
    resolve(functions.writeAttributeNS, "xmlTextWriterWriteAttributeNS");
    resolve(functions.writeString, "xmlTextWriterWriteString");
    if (!complete) {
        dlclose(library);
        return std::nullopt;
    }
    // Kept loaded for the rest of the run.
    return functions;
}
#endif

// Loaded once; the parser's global state is set up before any two threads
// (fennick-render's batch) can write at once.
const LibXml2 *libXml2()
{
    static const std::optional<LibXml2> functions = [] {
        auto loaded = loadLibXml2();
        if (loaded)
            loaded->initParser();
        return loaded;
    }();
    return functions ? &*functions : nullptr;
}
} // namespace

XmlTextWriter::XmlTextWriter(std::string what) : m_what(std::move(what)), m_xml(libXml2())
{
    if (!m_xml)
        throw std::runtime_error("cannot start " + m_what + ": libxml2 cannot be loaded");
    m_buffer = m_xml->bufferCreate();
    m_writer = m_buffer ? m_xml->newTextWriterMemory(m_buffer, 0) : nullptr;
    if (!m_writer) {
        if (m_buffer)
            m_xml->bufferFree(m_buffer);
        throw std::runtime_error("cannot start " + m_what);
    }
    m_xml->setIndent(m_writer, 1);
}

XmlTextWriter::~XmlTextWriter()
{
    if (m_writer)
        m_xml->freeTextWriter(m_writer);
    if (m_buffer)
        m_xml->bufferFree(m_buffer);
}

void XmlTextWriter::check(int result) const
{
    if (result < 0)
        throw std::runtime_error("cannot write " + m_what);
}

void XmlTextWriter::indentWith(const char *indent)
{
    m_xml->setIndentString(m_writer, x(indent));
}

void XmlTextWriter::startDocument()
{
    check(m_xml->startDocument(m_writer, "1.0", "UTF-8", nullptr));
}

void XmlTextWriter::processingInstruction(const char *target, const char *content)
{
    check(m_xml->writePI(m_writer, x(target), x(content)));
}

void XmlTextWriter::start(const char *name)
{
    check(m_xml->startElement(m_writer, x(name)));
}

void XmlTextWriter::start(const char *prefix, const char *name)
{
    check(m_xml->startElementNS(m_writer, x(prefix), x(name), nullptr));
}

void XmlTextWriter::end()
{
    check(m_xml->endElement(m_writer));
}

void XmlTextWriter::attribute(const char *name, const std::string &value)
{
    check(m_xml->writeAttribute(m_writer, x(name), x(value.c_str())));
}

void XmlTextWriter::namespaceDeclaration(const char *prefix, const char *uri)
{
    check(m_xml->writeAttributeNS(m_writer, x("xmlns"), x(prefix), nullptr, x(uri)));
}

void XmlTextWriter::writeString(const std::string &text)
{
    check(m_xml->writeString(m_writer, x(text.c_str())));
}

std::string XmlTextWriter::finish()
{
    check(m_xml->endDocument(m_writer));
    m_xml->freeTextWriter(m_writer);
    m_writer = nullptr;
    return std::string(reinterpret_cast<const char *>(m_xml->bufferContent(m_buffer)),
                       static_cast<std::size_t>(m_xml->bufferLength(m_buffer)));
}

} // namespace fennick
