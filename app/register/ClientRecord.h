#pragma once

#include "core/InvoiceDocument.h"

#include <cstdint>
#include <optional>
#include <string>

namespace fennick {

// A client as the register keeps it: what the last document issued to it
// said, or what the client screen or an import set. A document holds its
// own copy of these fields; changing a client never reaches it.
struct ClientRecord
{
    std::int64_t id = 0; // 0: not in the register yet
    std::string name;
    std::string email;
    std::string address; // the address lines
    std::string street;
    std::string buildingNumber;
    std::string postcode;
    std::string city;
    std::string country; // ISO 3166-1 alpha-2
    std::string vatId;
    std::string buyerReference;
    // The client's usual document; empty or none: the document's own stays.
    std::string language;
    std::string formatLocale;
    std::string currency;
    std::optional<int> paymentDays;

    friend bool operator==(const ClientRecord &, const ClientRecord &) = default;
};

// The client of a document, its usual settings taken from the document.
ClientRecord clientRecordOf(const InvoiceDocument &document);
// Fills the document's client fields from the client and, where the client
// has them, its language and format, currency and due date (the issue date
// plus the payment days).
void fillClient(InvoiceDocument &document, const ClientRecord &client);
// The text two records of one client share: the case-folded, trimmed name.
std::string clientKey(const std::string &name);

} // namespace fennick
