/*
 * Builds the bank transfer block and the QR code block inside it. paymentBlock measures texts
 * through the caller's TextMaker and moves one running y down past the heading, the rows, the code
 * and its caption; where y ends becomes the block's height. Mirroring is left to the Block, so the
 * x values here are written for a left-to-right page.
 */
#include "PaymentBlock.h"

#include "core/Iban.h"

#include <algorithm>

namespace fennick {

namespace {
constexpr RgbColor rgb(unsigned hex)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, 1.0};
}

constexpr int quietModules = 4;
constexpr double minModule = 1.5;
constexpr double minQrSide = 72; // one inch, above the 2.5 cm a code needs to scan well
constexpr double labelWidth = 50;
} // namespace

Block qrCodeBlock(const QrCode &code, double minSide)
{
    const int modules = code.size() + 2 * quietModules;
    // A code of 37 modules spans 45 with its quiet zone, and 72 / 45 = 1.6 points exceeds the
    // minimum, so the side is 72. With 57 modules 72 / 65 is too small, 1.5 applies and the side
    // grows to 97.5.
    const double unit = std::max(minModule, minSide / modules);
    Block block;
    block.width = block.height = unit * modules;
    block.ops.push_back(FillGrid{unit * quietModules, unit * quietModules, unit, code.darkRectangles(), rgb(0x000000)});
    return block;
}

Block paymentBlock(const PaymentDetails &details, const std::optional<std::string> &qrPayload, double width,
                   const TextMaker &text, const DocumentTexts &texts, bool rightToLeft)
{
    Block block;
    block.width = width;
    block.mirrored = rightToLeft;
    double y = 0;
    const TextBox heading =
        text(TextStyle{FontWeight::extraBold, 6.5, rgb(0x8A96A7), 1.1, 1.4}, texts("BANK TRANSFER"), width);
    block.text(heading, 0, y, width);
    y += heading.height + 6;

    const double valueWidth = std::max(1.0, width - labelWidth);
    const auto row = [&](std::string_view label, std::string_view value) {
        // A missing field takes no room, not even the gap.
        if (value.empty())
            return;
        const TextBox labelBox = text(TextStyle{FontWeight::regular, 7.5, rgb(0x8A96A6), 0, 1.4}, label, labelWidth);
        const TextBox valueBox = text(TextStyle{FontWeight::semiBold, 7.5, rgb(0x29364A), 0, 1.4}, value, valueWidth);
        block.text(labelBox, 0, y, labelWidth);
        block.text(valueBox, labelWidth, y, valueWidth);
        y += std::max(labelBox.height, valueBox.height) + 3;
    };
    row(texts("Payee"), details.payee);
    row(texts("IBAN"), Iban::grouped(details.iban));
    row(texts("BIC"), details.bic);
    row(texts("Reference"), details.reference);
    // Takes back the gap that the last row left below itself.
    y -= 3;

    if (qrPayload) {
        y += 8;
        const Block code = qrCodeBlock(*QrCode::cached(*qrPayload), minQrSide);
        // In a mirrored block this moves the code to the right edge without flipping its modules.
        block.draw(code, 0, y);
        y += code.height;
        const TextBox caption =
            text(TextStyle{FontWeight::regular, 6.5, rgb(0x8A96A6), 0, 1.4}, texts("Scan to pay"), code.width);
        block.text(caption, 0, y, code.width, Block::Align::centre);
        y += caption.height;
    }
    block.height = y;
    return block;
}

} // namespace fennick
