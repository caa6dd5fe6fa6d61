// Arbitrary bytes as a translation file: reading gives a table (or none) and
// looking texts up in it, placeholders and the number form included, never
// crashes.
#include "kit/TranslationTable.h"

#include <cstdint>

using namespace fennick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TranslationTable table =
        readTranslationTable(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    const TranslationValues values = {{QStringLiteral("v"), QStringLiteral("1.0.5")},
                                      {QStringLiteral("cur"), QStringLiteral("1.0.4")}};
    for (auto it = table.begin(); it != table.end(); ++it) {
        translateText(table, it.key(), values);
        translateText(table, it.key() + QStringLiteral(" 12,345.6"), {});
    }
    translateText(table, QStringLiteral("Page 3 of 12"), {});
    return 0;
}
