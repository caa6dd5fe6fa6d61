#include "XmlTextWriter.h"

#include <stdexcept>

namespace fennick {

namespace {
const xmlChar *x(const char *text)
{
    return reinterpret_cast<const xmlChar *>(text);
}
} // namespace

XmlTextWriter::XmlTextWriter(std::string what) : m_what(std::move(what))
{
    m_buffer = xmlBufferCreate();
    m_writer = m_buffer ? xmlNewTextWriterMemory(m_buffer, 0) : nullptr;
    if (!m_writer) {
        if (m_buffer)
            xmlBufferFree(m_buffer);
        throw std::runtime_error("cannot start " + m_what);
    }
    xmlTextWriterSetIndent(m_writer, 1);
}

XmlTextWriter::~XmlTextWriter()
{
    if (m_writer)
        xmlFreeTextWriter(m_writer);
    if (m_buffer)
        xmlBufferFree(m_buffer);
}

void XmlTextWriter::check(int result) const
{
    if (result < 0)
        throw std::runtime_error("cannot write " + m_what);
}

void XmlTextWriter::indentWith(const char *indent)
{
    xmlTextWriterSetIndentString(m_writer, x(indent));
}

void XmlTextWriter::startDocument()
{
    check(xmlTextWriterStartDocument(m_writer, "1.0", "UTF-8", nullptr));
}

void XmlTextWriter::processingInstruction(const char *target, const char *content)
{
    check(xmlTextWriterWritePI(m_writer, x(target), x(content)));
}

void XmlTextWriter::start(const char *name)
{
    check(xmlTextWriterStartElement(m_writer, x(name)));
}

void XmlTextWriter::start(const char *prefix, const char *name)
{
    check(xmlTextWriterStartElementNS(m_writer, x(prefix), x(name), nullptr));
}

void XmlTextWriter::end()
{
    check(xmlTextWriterEndElement(m_writer));
}

void XmlTextWriter::attribute(const char *name, const std::string &value)
{
    check(xmlTextWriterWriteAttribute(m_writer, x(name), x(value.c_str())));
}

void XmlTextWriter::namespaceDeclaration(const char *prefix, const char *uri)
{
    check(xmlTextWriterWriteAttributeNS(m_writer, x("xmlns"), x(prefix), nullptr, x(uri)));
}

void XmlTextWriter::writeString(const std::string &text)
{
    check(xmlTextWriterWriteString(m_writer, x(text.c_str())));
}

std::string XmlTextWriter::finish()
{
    check(xmlTextWriterEndDocument(m_writer));
    xmlFreeTextWriter(m_writer);
    m_writer = nullptr;
    return std::string(reinterpret_cast<const char *>(xmlBufferContent(m_buffer)),
                       static_cast<std::size_t>(xmlBufferLength(m_buffer)));
}

} // namespace fennick
