// Arbitrary bytes as a stored document, composed as the preview would: a PDF
// or a ComposeError, never a crash, an abort inside the shaper, a leak or a
// read out of bounds.
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "pdf/ComposeError.h"
#include "pdf/PdfComposer.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace fennick;

namespace {
std::string fontFile(const char *weight)
{
    std::ifstream in(std::string(FENNICK_FUZZ_FONTS) + "/" + weight + "/PublicSans_" + weight + ".ttf",
                     std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const FixedClock clock(std::chrono::system_clock::time_point(std::chrono::seconds(1'750'000'000)));
    static const FontSet fonts = FontSet::fromBytes(fontFile("400Regular"), fontFile("600SemiBold"),
                                                    fontFile("700Bold"), fontFile("800ExtraBold"));
    const auto parsed = parseJsonText(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!parsed || !parsed->is_object())
        return 0;
    // What the workspace hands the composer: a normalised copy.
    const InvoiceDocument document = normalisedCopy(documentFromJson(*parsed, clock), clock);
    try {
        const std::string pdf = compose(document, fonts, clock);
        if (pdf.compare(0, 5, "%PDF-") != 0)
            std::abort();
    } catch (const ComposeError &) {
    }
    return 0;
}
