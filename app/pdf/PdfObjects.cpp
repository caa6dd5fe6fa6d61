/*
 * Builds a PDF file in one growing string and remembers the byte offset where each numbered object
 * starts. Ids are reserved first and may be written later in another order; the offsets, stored by
 * id, become the cross-reference table in finish(). Every reserved id must be written before then,
 * because the table reads an offset for each one.
 */
#include "PdfObjects.h"

#include <cstdint>

namespace fennick {

std::string PdfObjects::fileIdentifier(const std::string &bytes)
{
    // FNV-1a over the bytes from two different starting points.
    std::uint64_t a = 1469598103934665603ull;
    std::uint64_t b = 0x6a09e667f3bcc908ull;
    for (unsigned char c : bytes) {
        a = (a ^ c) * 1099511628211ull;
        b = (b ^ c) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
    }
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::uint64_t half : {a, b}) {
        for (int shift = 60; shift >= 0; shift -= 4)
            hex += digits[(half >> shift) & 15];
    }
    return hex;
}

void PdfObjects::objects(std::string_view text, const std::vector<std::size_t> &starts)
{
    for (std::size_t start : starts) {
        // The text already spells its object numbers, so it fits only if its first one equals
        // nextId() on entry.
        const int id = reserve();
        if (m_offsets.size() <= std::size_t(id))
            m_offsets.resize(std::size_t(id) + 1);
        // Taken before the text is appended: with 1000 bytes in out, starts of 0 and 250 become
        // 1000 and 1250.
        m_offsets[std::size_t(id)] = out.size() + start;
    }
    out += text;
}

std::vector<std::size_t> PdfObjects::startsSince(int firstId, std::size_t from) const
{
    std::vector<std::size_t> starts;
    for (int id = firstId; id <= m_count; ++id)
        starts.push_back(m_offsets[std::size_t(id)] - from);
    return starts;
}

void PdfObjects::begin(int id)
{
    if (m_offsets.size() <= std::size_t(id))
        m_offsets.resize(std::size_t(id) + 1);
    m_offsets[std::size_t(id)] = out.size();
    out += std::to_string(id);
    out += " 0 obj\n";
}

void PdfObjects::object(int id, std::string_view body)
{
    begin(id);
    out += body;
    end();
}

void PdfObjects::stream(int id, std::string_view dictionaryEntries, std::string_view data)
{
    begin(id);
    out += "<<";
    out += dictionaryEntries;
    out += "/Length ";
    // Counts the data alone, not the line break added before endstream.
    out += std::to_string(data.size());
    out += ">>\nstream\n";
    out += data;
    out += "\nendstream";
    end();
}

std::string PdfObjects::finish(int root, int info, bool identified)
{
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(m_count + 1) + "\n0000000000 65535 f \n";
    for (int id = 1; id <= m_count; ++id) {
        // As "%010zu 00000 n \n" writes it: snprintf was the slowest part of the table.
        char line[] = "0000000000 00000 n \n";
        // Fills the digits from the right, so offset 1234 gives 0000001234; each entry must stay
        // exactly 20 bytes long.
        for (std::size_t offset = m_offsets[std::size_t(id)], digit = 10; digit-- > 0 && offset; offset /= 10)
            line[digit] = static_cast<char>('0' + offset % 10);
        out.append(line, sizeof line - 1);
    }
    out += "trailer\n<</Size " + std::to_string(m_count + 1) + "/Root " + std::to_string(root) + " 0 R/Info " +
           std::to_string(info) + " 0 R";
    if (identified) {
        // Both halves alike: the file is written once and never updated.
        const std::string id = '<' + PdfObjects::fileIdentifier(out) + '>';
        out += "/ID [" + id + id + ']';
    }
    out += ">>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // Hands over the member's buffer without a copy, so nothing more can be written through this
    // object.
    return std::move(out);
}

} // namespace fennick
