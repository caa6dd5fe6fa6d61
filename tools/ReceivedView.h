#pragma once

#include <string>

namespace fennick {

class Clock;
struct FontSet;

// --view: a received e-invoice's page as a PDF at `output`. 0 when the
// check finds nothing, 2 when it finds problems, 1 when the file is not an
// e-invoice or the PDF cannot be written.
int viewReceivedInvoice(const std::string &input, const std::string &output, const FontSet &fonts, const Clock &clock);

} // namespace fennick
