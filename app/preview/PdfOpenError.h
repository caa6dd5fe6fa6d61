#pragma once

#include <stdexcept>

namespace fennick {

// Why the rasteriser refused a PDF or a page: one English sentence.
class PdfOpenError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace fennick
