// Arbitrary bytes as a stored document: reading must never crash, and reading
// what was written must give the same document again.
#include "core/DocumentJson.h"
#include "core/EpcQrPayload.h"
#include "core/FixedClock.h"
#include "core/Money.h"
#include "core/Numbering.h"
#include "core/TaxBreakdown.h"
#include "core/Validation.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace fennick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const FixedClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1'750'000'000)));
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto parsed = parseJsonText(text);
    if (!parsed || !parsed->is_object())
        return 0;
    const InvoiceDocument first = documentFromJson(*parsed, clock);
    const auto again = parseJsonText(toJsonText(documentToJson(first)));
    if (!again)
        std::abort(); // our own output must always parse
    const InvoiceDocument second = documentFromJson(*again, clock);
    if (!(first == second))
        std::abort();
    // The rest of the core runs on every document it reads.
    const TaxBreakdown breakdown = taxBreakdown(first);
    if (!(breakdown.totals == computeTotals(first)))
        std::abort();
    const Totals &totals = breakdown.totals;
    formatMoney(first.currency, totals.total);
    validateDocument(first);
    nextDocumentNumber(first.invoiceNumber);
    // The payment code must keep to its size whatever the texts hold.
    if (const auto payload = EpcQrPayload::forDocument(first); payload && payload->size() > EpcQrPayload::maxBytes)
        std::abort();
    return 0;
}
