#pragma once

#include <string>

#include <libxml/xmlwriter.h>

namespace fennick {

struct LibXml2;

// libxml2's xmlTextWriter into memory, each call checked: a failed write
// throws std::runtime_error naming what was being written ("the e-invoice
// XML"). Texts are written as given; xmlSafe keeps out what XML cannot hold.
class XmlTextWriter
{
public:
    explicit XmlTextWriter(std::string what);
    ~XmlTextWriter();
    XmlTextWriter(const XmlTextWriter &) = delete;
    XmlTextWriter &operator=(const XmlTextWriter &) = delete;

    void indentWith(const char *indent);
    void startDocument();
    void processingInstruction(const char *target, const char *content);
    void start(const char *name);
    void start(const char *prefix, const char *name);
    void end();
    void attribute(const char *name, const std::string &value);
    void namespaceDeclaration(const char *prefix, const char *uri);
    void writeString(const std::string &text);
    // Ends the document and gives its bytes; the writer is done afterwards.
    std::string finish();

private:
    void check(int result) const;

    std::string m_what;
    const LibXml2 *m_xml;
    xmlBufferPtr m_buffer = nullptr;
    xmlTextWriterPtr m_writer = nullptr;
};

} // namespace fennick
