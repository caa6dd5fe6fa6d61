#pragma once

#include "ClientRecord.h"

#include <string_view>
#include <vector>

namespace fennick {

// Clients read from a file another program wrote: CSV (a header row naming
// the columns, comma or semicolon between fields, RFC 4180 quoting) or
// vCard 3.0/4.0 (one client per card: ORG, else FN; EMAIL; ADR). A file that
// cannot be read gives a problem and no clients; rows or cards without a
// name are skipped and counted. Texts are kept to their fields' lengths and
// control characters are dropped.
struct ClientImport
{
    enum class Problem
    {
        none,
        tooLarge,     // more than maxBytes
        notUtf8,      // not UTF-8 text
        notCsv,       // broken quoting (at `line`)
        noNameColumn, // the first line names no column the client's name is in
        notVCard,     // no BEGIN:VCARD … END:VCARD
        tooMany,      // more than maxClients
        empty         // nothing with a name in it
    };
    static constexpr std::size_t maxBytes = 4 * 1024 * 1024;
    static constexpr std::size_t maxClients = 10000;

    std::vector<ClientRecord> clients;
    Problem problem = Problem::none;
    int line = 0; // the record (from 1, the header's) where a CSV's quoting broke
    int skipped = 0;

    static ClientImport fromCsv(std::string_view bytes);
    static ClientImport fromVCard(std::string_view bytes);
    // By the file's first bytes: a vCard begins with BEGIN:VCARD.
    static ClientImport fromFile(std::string_view bytes);
};

} // namespace fennick
