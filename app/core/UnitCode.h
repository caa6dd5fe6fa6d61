#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fennick {

// The UN/ECE Recommendation 20 code of a row's unit: "h" -> "HUR",
// "day" -> "DAY", "pcs" and "Stk." -> "H87", no unit -> "C62" (one), a few
// more common names in any case, and a code of the list (with the codes of
// Recommendation 21) typed as such ("KGM", "E48") as it stands. Nothing for
// a unit that is neither ("PCE").
std::optional<std::string> unitCode(std::string_view unit);

} // namespace fennick
