/*
 * Gives the document's enums their text names, fills the gaps in a new document and turns its
 * accent colour into numeric channels. The colour functions build on each other: accentRgb reads
 * only what validAccentColor returns, which in turn relies on isAccentColorText. Nothing here
 * keeps state; the current day comes from the caller's clock.
 */
#include "InvoiceDocument.h"

#include "IsoDate.h"

#include <algorithm>

namespace fennick {

std::string_view kindText(DocumentKind kind)
{
    switch (kind) {
    case DocumentKind::estimate:
        return "estimate";
    case DocumentKind::creditNote:
        return "creditNote";
    case DocumentKind::correctiveInvoice:
        return "correctiveInvoice";
    case DocumentKind::invoice:
        break;
    }
    // Also reached by a value outside the enumerators, so the result is never empty.
    return "invoice";
}

std::string_view templateText(TemplateStyle style)
{
    switch (style) {
    case TemplateStyle::modern:
        return "modern";
    case TemplateStyle::minimal:
        return "minimal";
    case TemplateStyle::classic:
        break;
    }
    return "classic";
}

std::string_view pageSizeText(PageSize size)
{
    return size == PageSize::letter ? "letter" : "a4";
}

bool isCurrencyCode(std::string_view code)
{
    return std::find(currencyCodes.begin(), currencyCodes.end(), code) != currencyCodes.end();
}

InvoiceDocument makeDocument(InvoiceDocument fields, const Clock &clock)
{
    if (fields.issueDate.empty())
        fields.issueDate = todayIsoDate(clock);
    // Must follow the issue date's filling, so both dates rest on one reading of the day.
    if (fields.dueDate.empty())
        fields.dueDate = dueDateFor(fields.issueDate, clock);
    if (fields.items.empty())
        fields.items.push_back(LineItem{});
    return fields;
}

namespace {
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
} // namespace

bool isAccentColorText(std::string_view text)
{
    // The length test comes first, so empty text is never indexed.
    return text.size() == 7 && text[0] == '#' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) { return hexValue(c) >= 0; });
}

std::string validAccentColor(const InvoiceDocument &doc)
{
    return isAccentColorText(doc.accentColor) ? doc.accentColor : std::string(defaultAccentColor);
}

RgbColor accentRgb(const InvoiceDocument &doc)
{
    const std::string color = validAccentColor(doc);
    // Both digits are known to be hex here, so hexValue's -1 cannot enter the sum: "6e" gives 6 *
    // 16 + 14 = 110, about 0.431.
    const auto channel = [&](std::size_t at) { return (hexValue(color[at]) * 16 + hexValue(color[at + 1])) / 255.0; };
    return {channel(1), channel(3), channel(5), 1.0};
}

} // namespace fennick
