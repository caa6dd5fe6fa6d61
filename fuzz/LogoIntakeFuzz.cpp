// Arbitrary bytes as a picked logo file: normalising gives a stored image or
// a refusal, never a crash; what it stores is a PNG or JPEG that fits.
#include "editor/LogoNormalizer.h"

#include <cstdint>
#include <cstdlib>

using namespace fennick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(maxLogoFileBytes))
        return 0; // the intake never reads more
    const auto result = normalizeLogoImage(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (const auto *image = std::get_if<QByteArray>(&result)) {
        if (image->size() > maxStoredLogoBytes || !(image->startsWith("\x89PNG") || image->startsWith("\xFF\xD8")))
            std::abort();
    }
    return 0;
}
