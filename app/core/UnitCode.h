#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// The UN/ECE Recommendation 20 code of a row's unit: "h" -> "HUR",
// "day" -> "DAY", "pcs" -> "H87", no unit -> "C62" (one), a few more common
// names, and a code typed as such ("KGM", "E48": two or three capitals and
// digits) as it stands. Nothing for a unit the table does not know.
std::optional<std::string> unitCode(std::string_view unit);

} // namespace fennick
