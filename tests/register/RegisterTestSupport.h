/*
 * Builds the small records and file paths the register tests work with. The record goes through
 * registerRecordOf(), so its amounts are derived by the register's own code and not written by
 * hand.
 */
#pragma once

#include "TestEnvironment.h"
#include "register/RegisterRecord.h"

#include <string>

namespace fennick::test {

// A record of a small invoice: one row of `amount` at `taxRate` percent.
inline RegisterRecord invoiceRecord(const std::string &id, const std::string &number, double amount, double taxRate = 0,
                                    const std::string &client = "Acme", const std::string &currency = "EUR",
                                    const std::string &savedAt = "2025-03-01T10:00:00.000")
{
    InvoiceDocument doc;
    doc.invoiceNumber = number;
    doc.clientName = client;
    doc.currency = currency;
    doc.issueDate = "2025-03-01";
    doc.dueDate = "2025-03-15";
    doc.taxRate = taxRate;
    // The quantity of 1 makes the net equal `amount`: 100 at 19 percent gives 19.00 tax and 119.00
    // gross.
    doc.items = {LineItem{.description = "Design work", .qty = 1, .rate = amount}};
    return registerRecordOf(id, savedAt, doc);
}

inline std::filesystem::path registerPath(const std::string &name = "register.sqlite")
{
    return testHome() / name;
}

} // namespace fennick::test
