#pragma once

#include "core/InvoiceDocument.h"

#include <cstddef>

namespace fennick {

// The most characters (code points) of text, over all fields and rows, that a
// composition takes on. The form holds at most 14 800; a stored document with
// more cannot be typed and would no longer compose within a frame or two,
// since shaping and wrapping cost grows with the text.
inline constexpr std::size_t maxComposedCharacters = 32768;

// Characters of text in every field and row of the document.
std::size_t composedCharacters(const InvoiceDocument &document);

// Throws ComposeError when the document holds more text than a composition
// takes on; checked before any text is shaped.
void checkTextBudget(const InvoiceDocument &document);

} // namespace fennick
