/*
 * Limits the text one composition accepts: composedCharacters adds up the listed fields and the
 * rows, and checkTextBudget throws when the sum is too high.
 */
#include "TextBudget.h"

#include "ComposeError.h"

#include <string>

namespace fennick {

namespace {
// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "ü", two bytes long,
// counts once.
std::size_t codePoints(const std::string &text)
{
    std::size_t count = 0;
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}
} // namespace

std::size_t composedCharacters(const InvoiceDocument &doc)
{
    std::size_t count = 0;
    // Pointers avoid copying the strings. A text field added to the document counts towards the
    // limit only once it is listed here.
    for (const std::string *text : {&doc.invoiceNumber,    &doc.issueDate,     &doc.dueDate,
                                    &doc.reference,        &doc.currency,      &doc.businessName,
                                    &doc.businessEmail,    &doc.businessPhone, &doc.businessAddress,
                                    &doc.businessTaxId,    &doc.clientName,    &doc.clientEmail,
                                    &doc.clientAddress,    &doc.notes,         &doc.paymentInstructions,
                                    &doc.payeeName,        &doc.iban,          &doc.bic,
                                    &doc.paymentReference, &doc.taxLabel})
        count += codePoints(*text);
    for (const LineItem &item : doc.items)
        count += codePoints(item.description) + codePoints(item.unit);
    return count;
}

void checkTextBudget(const InvoiceDocument &document)
{
    // The limit itself still passes: 32768 characters compose, 32769 throw.
    if (composedCharacters(document) > maxComposedCharacters)
        throw ComposeError("the document holds more than " + std::to_string(maxComposedCharacters) +
                               " characters of text",
                           ComposeError::Reason::textLimit);
}

} // namespace fennick
