#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QPrinter;

namespace fennick {

// A PDF handed to CUPS as it is: CUPS takes PDF, so the printed page is the
// exported page, drawn by the print system at the printer's resolution.
// The job carries what the print dialog chose (copies, collation, page
// range, sides, paper, the dialog's job options) and prints at 100 % unless
// those options ask for scaling. Blocks: run it on a worker.
class CupsPrintJob
{
public:
    // Whether the dialog's choice is a CUPS queue (not a file).
    static bool takes(const QPrinter &printer);
    // Nothing on success, else what CUPS said.
    static std::optional<QString> submit(const QPrinter &printer, const QByteArray &pdf, const QString &title);
};

} // namespace fennick
