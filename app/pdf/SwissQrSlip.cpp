/*
 * Lays out the Swiss QR-bill as one Block of fills, texts and a code grid, measured in points from
 * the slip's top-left corner with y growing downward. SwissQrSlip::compose paints the white ground
 * first, then the cutting lines, the receipt and the payment part; the helpers before it draw
 * marks into that block or turn bill data into printed strings. Later operations lie over earlier
 * ones, so their order matters. The printed texts come from the bill but the QR code from the
 * separate payload, so the caller must build both from the same data.
 */
#include "SwissQrSlip.h"

#include "QrCode.h"
#include "core/Iban.h"
#include "core/NumberText.h"
#include "core/SwissQrReference.h"

#include <algorithm>
#include <array>

namespace fennick {

namespace {
constexpr double mm = SwissQrSlip::mm;
constexpr RgbColor black{0, 0, 0, 1};
constexpr RgbColor white{1, 1, 1, 1};

// The values index the Labels arrays, so their order must match the order of the strings below.
// labelCount stays last because it sizes the arrays. A new label needs its string at the same
// position in all four languages; a list one string short would still compile, with an empty last
// heading.
enum Label
{
    receipt,
    paymentPart,
    account,
    reference,
    information,
    payableBy,
    payableByBlank,
    currency,
    amount,
    acceptancePoint,
    labelCount
};

// The guidelines' own wording in each of their languages.
using Labels = std::array<std::string_view, labelCount>;
constexpr Labels english{"Receipt",
                         "Payment part",
                         "Account / Payable to",
                         "Reference",
                         "Additional information",
                         "Payable by",
                         "Payable by (name/address)",
                         "Currency",
                         "Amount",
                         "Acceptance point"};
constexpr Labels german{"Empfangsschein",
                        "Zahlteil",
                        "Konto / Zahlbar an",
                        "Referenz",
                        "Zusätzliche Informationen",
                        "Zahlbar durch",
                        "Zahlbar durch (Name/Adresse)",
                        "Währung",
                        "Betrag",
                        "Annahmestelle"};
constexpr Labels french{"Récépissé",
                        "Section paiement",
                        "Compte / Payable à",
                        "Référence",
                        "Informations supplémentaires",
                        "Payable par",
                        "Payable par (nom/adresse)",
                        "Monnaie",
                        "Montant",
                        "Point de dépôt"};
constexpr Labels italian{"Ricevuta",
                         "Sezione pagamento",
                         "Conto / Pagabile a",
                         "Riferimento",
                         "Informazioni supplementari",
                         "Pagabile da",
                         "Pagabile da (nome/indirizzo)",
                         "Valuta",
                         "Importo",
                         "Punto di accettazione"};

// Only the bare code matches: "de" gets German, while "de-CH" falls through to English.
const Labels &labelsFor(std::string_view language)
{
    if (language == "de")
        return german;
    if (language == "fr")
        return french;
    if (language == "it")
        return italian;
    return english;
}

// Name, street and number, postcode and town, the country code before the
// postcode outside Switzerland and Liechtenstein.
std::string addressText(const SwissQrAddress &address)
{
    std::string text = SwissQrPayload::permitted(address.name, SwissQrPayload::maxNameCharacters);
    std::string street = SwissQrPayload::permitted(address.street, SwissQrPayload::maxStreetCharacters);
    const std::string number =
        SwissQrPayload::permitted(address.buildingNumber, SwissQrPayload::maxBuildingNumberCharacters);
    // A building number without a street stands alone, without a leading blank; with neither, the
    // line is dropped rather than left empty.
    if (!number.empty())
        street += street.empty() ? number : " " + number;
    if (!street.empty())
        text += "\n" + street;
    std::string place = SwissQrPayload::permitted(address.postcode, SwissQrPayload::maxPostcodeCharacters) + " " +
                        SwissQrPayload::permitted(address.town, SwissQrPayload::maxTownCharacters);
    // Country DE, postcode 10115 and town Berlin give "DE-10115 Berlin"; with CH the prefix is
    // left out. The comparison is exact, so the code has to be in capitals.
    if (address.country != "CH" && address.country != "LI")
        place = address.country + "-" + place;
    return text + "\n" + place;
}

// The amount as the guidelines print it: blanks between thousands, a point
// before the two decimals.
std::string amountText(double value)
{
    const std::string fixed = fixedHalfUp(value, 2);
    const std::size_t point = fixed.find('.');
    std::string out;
    for (std::size_t i = 0; i < point; ++i) {
        // point - i counts the digits left before the point: in 1234567.50 the point is at 7, so
        // blanks go in at i = 1 and i = 4, giving 1 234 567.50. Testing i > 0 keeps 123.00 from
        // starting with a blank.
        if (i > 0 && (point - i) % 3 == 0)
            out += ' ';
        out += fixed[i];
    }
    return out + fixed.substr(point);
}

// Corner marks around a field the payer fills in by hand.
void cornerMarks(Block &block, double x, double y, double w, double h)
{
    const double arm = 3 * mm;
    const double line = 0.75;
    // Each row holds a corner and the directions, 1 or -1, that lead into the field. For -1 the
    // rectangle starts an arm or a line width before the corner, so the marks stay inside the w by
    // h field.
    for (const auto &[cx, cy, dx, dy] : std::array<std::array<double, 4>, 4>{
             {{x, y, 1, 1}, {x + w, y, -1, 1}, {x, y + h, 1, -1}, {x + w, y + h, -1, -1}}}) {
        block.fill(dx > 0 ? cx : cx - arm, dy > 0 ? cy : cy - line, arm, line, black);
        block.fill(dx > 0 ? cx : cx - line, dy > 0 ? cy : cy - arm, line, arm, black);
    }
}

// A dashed hairline: the separation the payer cuts along.
void dashedLine(Block &block, double x, double y, double length, bool horizontal)
{
    const double dash = 1.5 * mm;
    const double gap = 1 * mm;
    const double thickness = 0.5;
    for (double at = 0; at < length; at += dash + gap) {
        // The last dash is cut off at the line's end. The thickness is centred on the coordinate,
        // so a line at y = 0 has half of its 0.5 points above the slip's edge.
        const double run = std::min(dash, length - at);
        if (horizontal)
            block.fill(x + at, y - thickness / 2, run, thickness, black);
        else
            block.fill(x - thickness / 2, y + at, thickness, run, black);
    }
}

// The Swiss cross of the guidelines: a black square with a white cross and
// a white border, 7 mm in all.
void swissCross(Block &block, double x, double y)
{
    const double side = SwissQrSlip::crossSide;
    const double border = 0.5 * mm;
    // The white square covers the code beneath, and its outer 0.5 mm remains as the border round
    // the 6 mm black square.
    block.fill(x, y, side, side, white);
    block.fill(x + border, y + border, side - 2 * border, side - 2 * border, black);
    // The flag's proportions: arms 6 and 20 units of a 32-unit square.
    const double unit = (side - 2 * border) / 32;
    // With a black square of 6 mm a unit is 0.1875 mm, so each bar measures 3.75 by 1.125 mm.
    // Starting 10 and 3 units before the centre puts both bars in the middle.
    const double centre = side / 2;
    block.fill(x + centre - 3 * unit, y + centre - 10 * unit, 6 * unit, 20 * unit, white);
    block.fill(x + centre - 10 * unit, y + centre - 3 * unit, 20 * unit, 6 * unit, white);
}
} // namespace

Block SwissQrSlip::compose(const SwissQrBill &bill, const std::string &payload, std::string_view language,
                           const TextMaker &regular, const TextMaker &bold, const TextMaker &symbol)
{
    const Labels &labels = labelsFor(language);
    Block block;
    block.width = width;
    block.height = height;
    block.fill(0, 0, width, height, white);

    // The lines the payer cuts along, with the scissors on each.
    dashedLine(block, 0, 0, width, true);
    dashedLine(block, receiptWidth, 0, height, false);
    const TextBox scissors = symbol(TextStyle{FontWeight::regular, 10, black, 0, 1}, "\u2702", 20);
    block.text(scissors, 5 * mm, -scissors.ascent * 0.6, 20);

    // y is a reference, moved down by the box's height plus after, so consecutive calls stack and
    // a wrapped text pushes the next one down. Bold comes from the maker passed in, not from the
    // style, whose weight stays regular.
    const auto put = [&](const TextMaker &maker, double size, std::string_view text, double x, double &y,
                         double columnWidth, double after = 0) {
        const TextBox box = maker(TextStyle{FontWeight::regular, size, black, 0, 1.2}, text, columnWidth);
        block.text(box, x, y, columnWidth);
        y += box.height + after;
    };

    const std::string accountText = Iban::grouped(bill.account);
    const std::string creditorText = accountText + "\n" + addressText(bill.creditor);
    const std::string referenceText =
        bill.reference.empty() ? std::string() : SwissQrReference::grouped(bill.reference);
    // The line break goes in only when both texts are there, so one alone leaves no blank line.
    const std::string info =
        bill.message + (bill.message.empty() || bill.billingInformation.empty() ? "" : "\n") + bill.billingInformation;

    // The receipt: title, account and addresses, amount, acceptance point.
    {
        const double x = 5 * mm;
        const double columnWidth = 52 * mm;
        double y = 5 * mm;
        put(bold, 11, labels[receipt], x, y, columnWidth, 3.5);
        put(bold, 6, labels[account], x, y, columnWidth);
        put(regular, 8, creditorText, x, y, columnWidth, 3);
        if (!referenceText.empty()) {
            put(bold, 6, labels[reference], x, y, columnWidth);
            put(regular, 8, referenceText, x, y, columnWidth, 3);
        }
        if (bill.debtor) {
            put(bold, 6, labels[payableBy], x, y, columnWidth);
            put(regular, 8, addressText(*bill.debtor), x, y, columnWidth, 3);
        } else {
            put(bold, 6, labels[payableByBlank], x, y, columnWidth, 1);
            cornerMarks(block, x, y, 52 * mm, 20 * mm);
        }
        // Currency and amount stand side by side, so each has its own cursor; with a shared one
        // the second heading would drop below the first. The row starts at a fixed 68 mm, however
        // far y has moved.
        double ay = 68 * mm;
        put(bold, 6, labels[currency], x, ay, 12 * mm);
        double ay2 = 68 * mm;
        put(bold, 6, labels[amount], x + 12 * mm, ay2, 40 * mm);
        put(regular, 8, bill.currency, x, ay, 12 * mm);
        if (bill.amount)
            put(regular, 8, amountText(*bill.amount), x + 12 * mm, ay2, 40 * mm);
        else
            cornerMarks(block, x + 22 * mm, ay2 + 1, 30 * mm, 10 * mm);
        double py = 82 * mm;
        // Set directly because put has no alignment, and this heading is flush right in the
        // column.
        const TextBox acceptance =
            bold(TextStyle{FontWeight::regular, 6, black, 0, 1.2}, labels[acceptancePoint], columnWidth);
        block.text(acceptance, x, py, columnWidth, Block::Align::right);
    }

    // The payment part: title, the code, currency and amount; beside them
    // the account, reference, information and payer.
    {
        const double left = receiptWidth + 5 * mm;
        double y = 5 * mm;
        put(bold, 11, labels[paymentPart], left, y, 46 * mm);

        const QrCode code = QrCode::encode(payload);
        // The module size follows from the code's size, so the grid fills 46 mm whatever the
        // payload's length: 57 modules a side make each about 0.81 mm.
        block.ops.push_back(FillGrid{codeX, codeY, codeSide / code.size(), code.darkRectangles(), black});
        // Has to follow the grid, whose middle it covers: (46 - 7) / 2 places it 19.5 mm in from
        // the code's edges.
        swissCross(block, codeX + (codeSide - crossSide) / 2, codeY + (codeSide - crossSide) / 2);

        double ay = 68 * mm;
        put(bold, 8, labels[currency], left, ay, 15 * mm);
        double ay2 = 68 * mm;
        put(bold, 8, labels[amount], left + 15 * mm, ay2, 36 * mm);
        put(regular, 10, bill.currency, left, ay, 15 * mm);
        // Without an amount the marked field runs from 11 to 51 mm right of left, ending where the
        // account column begins, 118 mm into the slip.
        if (bill.amount)
            put(regular, 10, amountText(*bill.amount), left + 15 * mm, ay2, 36 * mm);
        else
            cornerMarks(block, left + 11 * mm, ay2 + 1, 40 * mm, 15 * mm);

        const double x = receiptWidth + 56 * mm;
        const double columnWidth = 87 * mm;
        double iy = 5 * mm;
        put(bold, 8, labels[account], x, iy, columnWidth);
        put(regular, 10, creditorText, x, iy, columnWidth, 4);
        if (!referenceText.empty()) {
            put(bold, 8, labels[reference], x, iy, columnWidth);
            put(regular, 10, referenceText, x, iy, columnWidth, 4);
        }
        if (!info.empty()) {
            put(bold, 8, labels[information], x, iy, columnWidth);
            put(regular, 10, info, x, iy, columnWidth, 4);
        }
        if (bill.debtor) {
            put(bold, 8, labels[payableBy], x, iy, columnWidth);
            put(regular, 10, addressText(*bill.debtor), x, iy, columnWidth);
        } else {
            put(bold, 8, labels[payableByBlank], x, iy, columnWidth, 1);
            cornerMarks(block, x, iy, 65 * mm, 25 * mm);
        }
    }
    return block;
}

} // namespace fennick
