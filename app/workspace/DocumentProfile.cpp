/*
 * Fills a profile with the invoice texts and functions, so that the code holding it calls
 * creating, parsing, validating and PDF writing through its members without naming the functions
 * behind them.
 */
#include "DocumentProfile.h"

#include "core/DocumentJson.h"
#include "core/Numbering.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"

#include <cctype>

namespace fennick {

std::string DocumentProfile::capitalisedNoun() const
{
    std::string text = noun;
    // toupper is undefined for a negative char, hence the cast to unsigned char first. An empty
    // noun stays empty; "invoice" becomes "Invoice".
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

DocumentProfile DocumentProfile::invoice()
{
    DocumentProfile profile;
    profile.slug = "fennick";
    profile.displayName = "Fennick";
    profile.noun = "invoice";
    profile.historyLimit = 10;
    profile.fromJson = documentFromJson;
    profile.blank = [](const Clock &clock) { return makeDocument({}, clock); };
    profile.sample = sampleDocument;
    profile.next = nextDocumentFrom;
    profile.duplicate = duplicateDocument;
    profile.validate = validateDocument;
    profile.renderPdf = [](const InvoiceDocument &doc, const FontSet &fonts, const Clock &clock, ComposePurpose purpose,
                           WriterMemo *memo) { return composeWithPages(doc, fonts, clock, purpose, memo); };
    return profile;
}

} // namespace fennick
