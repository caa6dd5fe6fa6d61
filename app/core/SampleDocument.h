#pragma once

#include "InvoiceDocument.h"

namespace fennick {

// A finished-looking invoice that shows new users what the program makes.
InvoiceDocument sampleDocument(const Clock &clock);

} // namespace fennick
