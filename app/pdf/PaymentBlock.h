#pragma once

#include "DocumentTexts.h"
#include "PageLayout.h"
#include "QrCode.h"
#include "core/PaymentDetails.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// Lays out a text in the composer's fonts.
using TextMaker = std::function<TextBox(const TextStyle &style, std::string_view text, double maxWidth)>;

// The bank transfer in the notes column: the label "BANK TRANSFER", one row
// each for the payee, the IBAN in groups of four, the BIC (when given) and
// the reference, then, when there is a payload, its QR code captioned
// "Scan to pay", in the document's language (`texts`) and, for a
// right-to-left page, mirrored. The block is `width` wide; its height is set.
Block paymentBlock(const PaymentDetails &details, const std::optional<std::string> &qrPayload, double width,
                   const TextMaker &text, const DocumentTexts &texts = DocumentTexts::forLanguage("en"),
                   bool rightToLeft = false);

// A QR code with its quiet zone of four modules, at least `minSide` points
// square, each module at least 1.5 points, dark modules black on the page's
// white: the size phones and 150-dpi scans read reliably.
Block qrCodeBlock(const QrCode &code, double minSide);

} // namespace fennick
