#pragma once

#include "PdfComposer.h"
#include "ReceivedFile.h"
#include "ReceivedTexts.h"

namespace fennick {

// The most text, in bytes over every field, that a received invoice's page
// sets; what a hostile file holds beyond it is cut with an ellipsis, so the
// page composes in about the time of a long invoice of one's own.
inline constexpr std::size_t maxReceivedPageText = 200000;
// Lines shown; the page says how many more the file has.
inline constexpr std::size_t maxReceivedPageLines = 1000;

// A received e-invoice as a page of its own, read-only: the supplier and the
// buyer, the dates and references, the check's result, the lines, the
// allowances and charges, the tax breakdown, the totals, the payment details
// (IBAN and reference as selectable text), the notes and the attached
// documents, in the reader's language and formats. Needs file.invoice.
Composition composeReceivedInvoice(const ReceivedFile &file, const FontSet &fonts, const ReceivedTexts &texts,
                                   const Clock &clock = Clock::system(),
                                   ComposePurpose purpose = ComposePurpose::exportFile);

} // namespace fennick
