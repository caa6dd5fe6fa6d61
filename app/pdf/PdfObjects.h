#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// A PDF file as it is written: objects numbered in the order they are
// reserved, each opened and closed in one place, and the cross-reference
// table and trailer that close the file.
class PdfObjects
{
public:
    int reserve() { return ++m_count; }
    int nextId() const { return m_count + 1; }
    // Objects numbered on from the next one, as written before: their text,
    // and where each begins in it.
    void objects(std::string_view text, const std::vector<std::size_t> &starts);
    // Where objects [firstId, the last reserved] begin, counted from `from`.
    std::vector<std::size_t> startsSince(int firstId, std::size_t from) const;
    void begin(int id);
    void end() { out += "\nendobj\n"; }
    void object(int id, std::string_view body);
    void stream(int id, std::string_view dictionaryEntries, std::string_view data);
    // The cross-reference table and the trailer; gives the whole file.
    std::string finish(int root, int info, bool identified = false);

    // Two halves of a 128-bit digest of the bytes, as the hex of a PDF file
    // identifier (not a cryptographic hash: it only has to differ between
    // files).
    static std::string fileIdentifier(const std::string &bytes);

    std::string out;

private:
    int m_count = 0;
    std::vector<std::size_t> m_offsets;
};

} // namespace fennick
