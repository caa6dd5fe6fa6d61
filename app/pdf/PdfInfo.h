#pragma once

#include <string>

namespace fennick {

// The document information of a PDF, and what its XMP metadata repeats.
struct PdfInfo
{
    std::string title;
    std::string author;
    std::string creator;
    std::string producer;
    std::string creationDate; // "D:YYYYMMDDHHmmSSZ"
    bool operator==(const PdfInfo &) const = default;
};

} // namespace fennick
