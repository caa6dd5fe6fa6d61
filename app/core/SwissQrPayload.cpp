/*
 * Resolves an invoice into a Swiss QR-bill and writes that bill as the text of the QR code. billOf
 * picks and trims the values, and build lays them out line by line, passing the free texts through
 * permitted so that they fit the character set and lengths. A reader of the code finds a field by
 * its line position, so an absent value still has to take up its line.
 */
#include "SwissQrPayload.h"

#include "Iban.h"
#include "Money.h"
#include "NumberText.h"
#include "PaymentDetails.h"
#include "SwissQrFields.h"
#include "SwissQrReference.h"
#include "UnicodeText.h"

namespace fennick {

namespace {
// The extended character set of the guidelines' version 2.3: Basic Latin,
// Latin-1 Supplement, Latin Extended-A, the Romanian comma letters and the
// euro sign.
bool inCharacterSet(char32_t c)
{
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0x17F) || (c >= 0x218 && c <= 0x21B) || c == 0x20AC;
}

bool isControl(char32_t c)
{
    // U+2028 and U+2029 are line and paragraph separators; like the control characters they would
    // otherwise count as unknown and become a full stop.
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

std::string field(std::string_view text, std::size_t maxCharacters)
{
    return SwissQrPayload::permitted(text, maxCharacters);
}

void appendAddress(std::string &out, const std::optional<SwissQrAddress> &address)
{
    const auto line = [&](std::string_view value) {
        out += value;
        out += "\r\n";
    };
    // Seven empty lines match the "S" line and six fields below, so what follows keeps its
    // position.
    if (!address) {
        for (int i = 0; i < 7; ++i)
            line("");
        return;
    }
    line("S");
    line(field(address->name, SwissQrPayload::maxNameCharacters));
    line(field(address->street, SwissQrPayload::maxStreetCharacters));
    line(field(address->buildingNumber, SwissQrPayload::maxBuildingNumberCharacters));
    line(field(address->postcode, SwissQrPayload::maxPostcodeCharacters));
    line(field(address->town, SwissQrPayload::maxTownCharacters));
    line(field(address->country, 2));
}
} // namespace

// Walks the text one code point at a time and counts characters of output, not bytes, against the
// limit. The replacing flag is set while a run of unsupported characters lasts: two emoji between
// A and B give "A.B".
std::string SwissQrPayload::permitted(std::string_view text, std::size_t maxCharacters)
{
    std::string out;
    std::size_t count = 0;
    bool replacing = false;
    for (std::size_t pos = 0; pos < text.size() && count < maxCharacters;) {
        char32_t c = 0;
        std::size_t length = decodeUtf8(text, pos, c);
        const bool valid = length != 0;
        // A byte that is not valid UTF-8 is stepped over singly and treated as an unsupported
        // character.
        if (!valid)
            length = 1;
        const std::string_view bytes = text.substr(pos, length);
        pos += length;
        if (valid && isControl(c)) {
            if (count == 0)
                continue; // leading blanks go anyway
            out += ' ';
            ++count;
            replacing = false;
        } else if (valid && inCharacterSet(c)) {
            if (count == 0 && isTrimmedSpace(c))
                continue;
            out += bytes;
            ++count;
            replacing = false;
        } else if (!replacing) {
            // A flag or an emoji is several code points: one stop for all.
            out += '.';
            ++count;
            replacing = true;
        }
    }
    // The cut can leave a blank at the end, so trimming comes last and the result may be shorter
    // than the limit.
    return trimmed(out);
}

bool SwissQrPayload::isPermitted(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = 0;
        const std::size_t length = decodeUtf8(text, pos, c);
        // Control characters lie outside the set and fail here as well, although permitted() would
        // turn them into blanks. An empty text passes.
        if (length == 0 || !inCharacterSet(c))
            return false;
        pos += length;
    }
    return true;
}

std::string SwissQrPayload::build(const SwissQrBill &bill)
{
    std::string out = "SPC\r\n0200\r\n1\r\n";
    // The account, currency, reference type and reference are written as they stand, without
    // permitted(), so they must already be in their final form.
    out += bill.account + "\r\n";
    appendAddress(out, bill.creditor);
    appendAddress(out, std::nullopt); // the ultimate creditor, reserved for later use
    // No amount leaves an empty line, for the payer to fill in.
    out += (bill.amount ? fixedHalfUp(*bill.amount, 2) : std::string()) + "\r\n";
    out += bill.currency + "\r\n";
    appendAddress(out, bill.debtor);
    out += bill.referenceType + "\r\n";
    out += bill.reference + "\r\n";
    // Billing information is fitted first because it takes precedence in the shared limit: 100
    // characters of it leave 40 for the message.
    const std::string billing = field(bill.billingInformation, maxMessageCharacters);
    const std::size_t billingCharacters = [&] {
        std::size_t n = 0;
        // Counts characters by skipping UTF-8 continuation bytes (10xxxxxx), so a two-byte "é"
        // counts once. The billing text is already cut to 140, so the subtraction below cannot go
        // under zero.
        for (char c : billing)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        return n;
    }();
    out += field(bill.message, maxMessageCharacters - billingCharacters) + "\r\n";
    out += "EPD";
    // The line break belongs to the billing line; without one the payload ends at "EPD".
    if (!billing.empty())
        out += "\r\n" + billing;
    return out;
}

std::optional<SwissQrBill> SwissQrPayload::billOf(const InvoiceDocument &doc)
{
    if (!isSwissQrBill(doc))
        return std::nullopt;
    SwissQrBill bill;
    bill.account = Iban::electronic(doc.iban);
    const std::optional<PaymentDetails> details = paymentDetailsOf(doc);
    bill.creditor = {details ? details->payee : trimmed(doc.businessName),
                     trimmed(doc.businessStreet),
                     trimmed(doc.businessBuildingNumber),
                     trimmed(doc.businessPostcode),
                     trimmed(doc.businessCity),
                     doc.businessCountry};
    const double total = computeTotals(doc).total;
    // A total of zero or less is left out, not written as an amount.
    if (total > 0)
        bill.amount = total;
    bill.currency = doc.currency;
    // The debtor is given whole or not at all: name, postcode, town and country are required,
    // while street and building number may be empty.
    if (!isBlank(doc.clientName) && !isBlank(doc.clientPostcode) && !isBlank(doc.clientCity) &&
        !doc.clientCountry.empty())
        bill.debtor =
            SwissQrAddress{trimmed(doc.clientName),     trimmed(doc.clientStreet), trimmed(doc.clientBuildingNumber),
                           trimmed(doc.clientPostcode), trimmed(doc.clientCity),   doc.clientCountry};
    bill.reference = SwissQrReference::electronic(doc.qrReference);
    // The type follows from the look of the reference alone; its check digits are not verified
    // here.
    bill.referenceType = bill.reference.empty()                                         ? "NON"
                         : SwissQrReference::looksLikeCreditorReference(bill.reference) ? "SCOR"
                                                                                        : "QRR";
    bill.message = trimmed(doc.qrMessage);
    bill.billingInformation = trimmed(doc.qrBillingInformation);
    return bill;
}

std::optional<std::string> SwissQrPayload::forDocument(const InvoiceDocument &doc)
{
    const std::optional<SwissQrBill> bill = billOf(doc);
    if (!bill)
        return std::nullopt;
    return build(*bill);
}

} // namespace fennick
