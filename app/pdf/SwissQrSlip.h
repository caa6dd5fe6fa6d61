#pragma once

#include "PageLayout.h"
#include "PaymentBlock.h"
#include "core/SwissQrPayload.h"

#include <string_view>

namespace fennick {

// The Swiss QR-bill's receipt (62 x 105 mm) and payment part (148 x 105 mm)
// side by side, 210 x 105 mm, as they stand across the bottom of an A4
// page: the dashed separating lines with the scissors, the titles, the
// Swiss QR code of exactly 46 x 46 mm with the 7 x 7 mm Swiss cross in its
// centre, the account, addresses, reference, information, currency and
// amount, and corner marks where the payer fills in the amount or the
// address. `regular` and `bold` set the texts (Liberation Sans, in the
// guidelines' sizes); `symbol` sets the scissors. The headings are in the
// language when the guidelines have it (de, fr, it), else English.
class SwissQrSlip
{
public:
    static constexpr double mm = 72.0 / 25.4;
    static constexpr double width = 210 * mm;
    static constexpr double height = 105 * mm;
    static constexpr double receiptWidth = 62 * mm;
    static constexpr double codeSide = 46 * mm;
    static constexpr double crossSide = 7 * mm;
    // The code's top-left corner within the slip.
    static constexpr double codeX = receiptWidth + 5 * mm;
    static constexpr double codeY = 17 * mm;

    static Block compose(const SwissQrBill &bill, const std::string &payload, std::string_view language,
                         const TextMaker &regular, const TextMaker &bold, const TextMaker &symbol);
};

} // namespace fennick
