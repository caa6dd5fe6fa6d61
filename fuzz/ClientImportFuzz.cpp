// Arbitrary bytes as a client or item file to import: reading never crashes,
// and what it gives holds: a problem and nothing, or names (descriptions)
// that are UTF-8 without control characters, within their lengths.
#include "register/ClientImport.h"
#include "register/ImportText.h"
#include "register/ItemImport.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace fennick;

namespace {
void check(bool holds)
{
    if (!holds)
        std::abort();
}

bool clean(const std::string &text, bool lines)
{
    if (!ImportText::isUtf8(text))
        return false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && !(lines && c == '\n')) || u == 0x7F)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const ClientImport clients = ClientImport::fromFile(bytes);
    check((clients.problem == ClientImport::Problem::none) != clients.clients.empty());
    for (const ClientRecord &client : clients.clients) {
        check(!client.name.empty() && clean(client.name, false) && clean(client.city, false));
        check(clean(client.address, true) && client.country.size() != 1 && client.country.size() <= 2);
    }
    const ItemImport items = ItemImport::fromCsv(bytes);
    check((items.problem == ItemImport::Problem::none) != items.items.empty());
    for (const ItemRecord &item : items.items) {
        check(!item.description.empty() && clean(item.description, false));
        check(item.unitPrice >= 0 && item.unitPrice <= 1e9);
        check(!item.taxRate || (*item.taxRate >= 0 && *item.taxRate <= 100));
    }
    return 0;
}
