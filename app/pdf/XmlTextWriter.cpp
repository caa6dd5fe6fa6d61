/*
 * Drives libxml2's text writer through one table of functions, looked up at run time and shared by
 * every writer. A writer is made on top of a memory buffer; calls then follow document order:
 * startDocument, start, attributes and namespace declarations, text or child elements, end, and
 * last finish, which hands over the bytes. The calls that write pass their result through check,
 * which turns a negative one into an exception. The destructor frees what is still held, so a
 * half-written document can simply be dropped.
 */
#include "XmlTextWriter.h"

#include "SharedLibrary.h"

#include <optional>
#include <stdexcept>

namespace fennick {

// The libxml2 functions the writer calls. Only e-invoices write XML, yet
// loading libxml2 with the program (and the ICU and C++ libraries it pulls
// in) was a third of every fennick-render run; it is loaded the first time a
// writer is made.
#define FENNICK_LIBXML2_FUNCTIONS(X)                                                                                   \
    X(xmlInitParser)                                                                                                   \
    X(xmlBufferCreate)                                                                                                 \
    X(xmlBufferFree)                                                                                                   \
    X(xmlBufferContent)                                                                                                \
    X(xmlBufferLength)                                                                                                 \
    X(xmlNewTextWriterMemory)                                                                                          \
    X(xmlFreeTextWriter)                                                                                               \
    X(xmlTextWriterSetIndent)                                                                                          \
    X(xmlTextWriterSetIndentString)                                                                                    \
    X(xmlTextWriterStartDocument)                                                                                      \
    X(xmlTextWriterEndDocument)                                                                                        \
    X(xmlTextWriterWritePI)                                                                                            \
    X(xmlTextWriterStartElement)                                                                                       \
    X(xmlTextWriterStartElementNS)                                                                                     \
    X(xmlTextWriterEndElement)                                                                                         \
    X(xmlTextWriterWriteAttribute)                                                                                     \
    X(xmlTextWriterWriteAttributeNS)                                                                                   \
    X(xmlTextWriterWriteString)

struct LibXml2
{
    // Expands the list into this struct's members; libXml2 loads from the same list, so a name
    // added there reaches both.
    FENNICK_LIBXML2_FUNCTIONS(FENNICK_LIBRARY_FUNCTION)
};

namespace {
const xmlChar *x(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}

// Loaded once; the parser's global state is set up before any two threads
// (fennick-render's batch) can write at once.
const LibXml2 *libXml2()
{
    // A static local is initialised once even when several threads arrive together; the others
    // wait. A failed load is kept too, so later calls return null without trying again.
    static const std::optional<LibXml2> loaded = [] {
        auto libxml2 = FENNICK_LOAD_FUNCTIONS(LibXml2, "libxml2.so.2", FENNICK_LIBXML2_FUNCTIONS);
        if (libxml2)
            libxml2->xmlInitParser();
        return libxml2;
    }();
    return loaded ? &*loaded : nullptr;
}
} // namespace

XmlTextWriter::XmlTextWriter(std::string what) : m_what(std::move(what)), m_xml(libXml2())
{
    if (!m_xml)
        throw std::runtime_error("cannot start " + m_what + ": libxml2 cannot be loaded");
    m_buffer = m_xml->xmlBufferCreate();
    m_writer = m_buffer ? m_xml->xmlNewTextWriterMemory(m_buffer, 0) : nullptr;
    // A constructor that throws gets no destructor call, so the buffer is freed here by hand.
    if (!m_writer) {
        if (m_buffer)
            m_xml->xmlBufferFree(m_buffer);
        throw std::runtime_error("cannot start " + m_what);
    }
    m_xml->xmlTextWriterSetIndent(m_writer, 1);
}

XmlTextWriter::~XmlTextWriter()
{
    // The writer goes first because it writes into the buffer. After finish it is already null and
    // only the buffer is left.
    if (m_writer)
        m_xml->xmlFreeTextWriter(m_writer);
    if (m_buffer)
        m_xml->xmlBufferFree(m_buffer);
}

void XmlTextWriter::check(int result) const
{
    if (result < 0)
        throw std::runtime_error("cannot write " + m_what);
}

void XmlTextWriter::indentWith(const char *indent)
{
    m_xml->xmlTextWriterSetIndentString(m_writer, x(indent));
}

void XmlTextWriter::startDocument()
{
    check(m_xml->xmlTextWriterStartDocument(m_writer, "1.0", "UTF-8", nullptr));
}

void XmlTextWriter::processingInstruction(const char *target, const char *content)
{
    check(m_xml->xmlTextWriterWritePI(m_writer, x(target), x(content)));
}

void XmlTextWriter::start(const char *name)
{
    check(m_xml->xmlTextWriterStartElement(m_writer, x(name)));
}

// The null namespace URI means no xmlns attribute comes with the element; the prefix is declared
// through namespaceDeclaration, on this element or one around it.
void XmlTextWriter::start(const char *prefix, const char *name)
{
    check(m_xml->xmlTextWriterStartElementNS(m_writer, x(prefix), x(name), nullptr));
}

void XmlTextWriter::end()
{
    check(m_xml->xmlTextWriterEndElement(m_writer));
}

// Works only while the start tag is open: after start and before the element's text, children or
// end.
void XmlTextWriter::attribute(const char *name, const std::string &value)
{
    check(m_xml->xmlTextWriterWriteAttribute(m_writer, x(name), x(value.c_str())));
}

// With "xmlns" as the attribute's prefix, the declared prefix becomes its name: prefix "a" and URI
// "u" give xmlns:a="u".
void XmlTextWriter::namespaceDeclaration(const char *prefix, const char *uri)
{
    check(m_xml->xmlTextWriterWriteAttributeNS(m_writer, x("xmlns"), x(prefix), nullptr, x(uri)));
}

// libxml2 escapes markup characters here, so text must not be escaped beforehand; it is read up to
// the first NUL.
void XmlTextWriter::writeString(const std::string &text)
{
    check(m_xml->xmlTextWriterWriteString(m_writer, x(text.c_str())));
}

std::string XmlTextWriter::finish()
{
    // Ending the document closes elements still open. Freeing the writer flushes it into the
    // buffer, so the content is read only after that; the null pointer keeps the destructor from
    // freeing it twice.
    check(m_xml->xmlTextWriterEndDocument(m_writer));
    m_xml->xmlFreeTextWriter(m_writer);
    m_writer = nullptr;
    return std::string(reinterpret_cast<const char *>(m_xml->xmlBufferContent(m_buffer)),
                       static_cast<std::size_t>(m_xml->xmlBufferLength(m_buffer)));
}

} // namespace fennick
