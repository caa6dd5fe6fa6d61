#pragma once

#include <optional>
#include <string>

namespace fennick {

class Clock;
class FontSet;

// --verify: for every issued document of a register file, whether its stored
// PDF (and e-invoice XML) still match their SHA-256, and whether its stored
// inputs, composed again with the clock of its issue, give the same bytes.
// 0 when every hash matches, 2 when one does not, 1 when the file cannot be
// read.
int verifyRegister(const std::string &path, const FontSet &fonts);

// --register-csv: every document of a register file as CSV, newest first, to
// the output ("-" or none: standard output). 0, or 1 when the file cannot be
// read or the CSV written.
int writeRegisterCsv(const std::string &path, const std::optional<std::string> &output, const std::string &today);

// --due: the repeats of recurring invoices due by the clock's today become
// drafts in the register, and each draft's stored JSON a file in outDir.
// 0, or 1 when the register cannot be opened or changed or a file written.
int prepareDueDrafts(const std::string &path, const std::string &outDir, const Clock &clock);

} // namespace fennick
