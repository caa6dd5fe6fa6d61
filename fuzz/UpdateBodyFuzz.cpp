// Arbitrary bytes as the body of the version file: what can come out is at
// most three numbers of at most nine digits joined by ".", nothing else.
#include "shell/PublishedVersion.h"

#include <cstdint>
#include <cstdlib>

using namespace fennick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto version = publishedVersion(std::string_view(reinterpret_cast<const char *>(data), size));
    if (!version)
        return 0;
    if (version->empty() || version->size() > 29 || version->front() == '.' || version->back() == '.')
        std::abort();
    int dots = 0;
    for (const char c : *version) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            std::abort();
    }
    if (dots > 2)
        std::abort();
    return 0;
}
