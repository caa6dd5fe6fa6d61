#pragma once

#include "RegisterRecord.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// The rows as CSV (RFC 4180: CRLF line ends, a field quoted when it holds a
// comma, a quote or a line break, quotes doubled), UTF-8 without a byte
// order mark, with a header row. Amounts are plain decimals with a point;
// the tax per rate is "7%=3.50;19%=38.00". A text field that a spreadsheet
// would take for a formula (starting with =, +, -, @, a tab or a carriage
// return) gets a leading apostrophe.
std::string registerCsv(const std::vector<RegisterRow> &rows, const std::vector<std::size_t> &shown,
                        std::string_view todayIso);
// The same for every row, in the order given.
std::string registerCsv(const std::vector<RegisterRow> &rows, std::string_view todayIso);

} // namespace fennick
