// Arbitrary bytes as a received e-invoice: reading never crashes, never
// reads past what it was given, and whatever it reads is checked and each
// finding put into words.
#include "core/LocaleFormat.h"
#include "pdf/ReceivedFile.h"
#include "pdf/ReceivedTexts.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace fennick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const ReceivedFile file = readReceivedFile(std::string_view(reinterpret_cast<const char *>(data), size));
    const ReceivedTexts texts;
    if (!file.invoice) {
        if (file.problem == ReceivedFileProblem::none || texts.problem(file).empty())
            std::abort(); // every refusal says why
        return 0;
    }
    LocaleFormat format("");
    for (const CheckFinding &finding : file.findings) {
        if (texts.finding(finding, format, file.invoice->currency).empty())
            std::abort();
    }
    (void)texts.paymentDetails(*file.invoice, format);
    return 0;
}
