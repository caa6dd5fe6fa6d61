// Arbitrary bytes as a backup zip: reading must never crash, never read a
// member past its limit, and anything it accepts must hold a saved list that
// parses.
#include "core/JsonText.h"
#include "workspace/BackupArchive.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace fennick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const BackupArchive::Reading reading = BackupArchive::unpack(bytes);
    if (reading.problem == BackupArchive::Problem::none) {
        if (!reading.contents || reading.contents->historyText.size() > BackupArchive::maxMemberBytes)
            std::abort();
        const auto history = parseJsonText(reading.contents->historyText);
        if (!history || !history->is_array())
            std::abort();
    } else if (reading.contents) {
        std::abort();
    }
    return 0;
}
