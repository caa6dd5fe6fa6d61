/*
 * Runs three jobs on a register database file: checking its issued files against their hashes,
 * listing its documents as CSV, and turning due repeats into drafts. The first two open the file
 * read-only through a shared helper, while preparing drafts opens it writable by itself. Each job
 * reads what it needs from RegisterDatabase inside a try block, turns an exception there into a
 * line on standard error and status 1, and then prints or writes the result. CSV and draft files
 * go out through writeOutputFile.
 */
#include "RegisterCommands.h"

#include "OutputFile.h"
#include "Utf8Path.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/IsoDate.h"
#include "core/JsonText.h"
#include "core/LocalDateTime.h"
#include "pdf/CiiWriter.h"
#include "pdf/PdfComposer.h"
#include "pdf/PdfFileName.h"
#include "register/RegisterCsv.h"
#include "register/RegisterDatabase.h"
#include "register/RegisterView.h"
#include "register/Sha256.h"

#include <cstdio>
#include <iostream>

namespace fennick {

namespace {
bool openRegister(RegisterDatabase &db, const std::string &path)
{
    // The overload with an error code reports a missing or unreachable path as false instead of
    // throwing, so both cases end in the same message and status.
    std::error_code error;
    if (!std::filesystem::is_regular_file(utf8Path(path), error)) {
        std::cerr << "fennick-render: " << path << ": no such register file\n";
        return false;
    }
    // Read-only: the program may be using it, and checking must not change it.
    const RegisterDatabase::Opening opening = db.open(utf8Path(path), true);
    if (!opening.ok)
        std::cerr << "fennick-render: " << path << ": cannot be read as a register: " << opening.problem << '\n';
    return opening.ok;
}
} // namespace

// Each issued file gets one line, built in pieces: number and kind first, then the hash result,
// then the result of composing it again. Only the hash result counts towards the exit status; a
// different recomposition is just reported.
int verifyRegister(const std::string &path, const FontSet &fonts)
{
    RegisterDatabase db;
    if (!openRegister(db, path))
        return 1;
    std::vector<RegisterDatabase::IssuedFile> files;
    try {
        files = db.issuedFiles();
    } catch (const std::exception &error) {
        std::cerr << "fennick-render: " << path << ": " << error.what() << '\n';
        return 1;
    }
    int changed = 0;
    for (const RegisterDatabase::IssuedFile &file : files) {
        std::cout << file.number << ' ' << file.kind << ": ";
        if (sha256Hex(file.bytes) != file.sha256) {
            ++changed;
            std::cout << "CHANGED: the stored bytes do not match their SHA-256 " << file.sha256 << '\n';
            continue;
        }
        std::cout << "ok (SHA-256 " << file.sha256 << ")";
        const auto parsed = parseJsonText(file.data);
        // The stored issue time, in microseconds since 1970, becomes a clock that stands still:
        // 1,000,000 gives one second past the epoch. With the present time instead, dates taken
        // from the clock would make the bytes differ.
        const FixedClock issuedAt{
            std::chrono::system_clock::time_point(std::chrono::microseconds(file.issuedAtMicros))};
        if (parsed && parsed->is_object()) {
            const InvoiceDocument document = documentFromJson(*parsed, issuedAt);
            // Stays empty when composing throws, so a document that can no longer be composed is
            // reported as "other bytes" and the loop goes on to the next file.
            std::string again;
            try {
                again = file.kind == "xml" ? writeCii(document)
                                           : compose(document, fonts, issuedAt, ComposePurpose::exportFile);
            } catch (const std::exception &) {
            }
            // Another version of the program or its fonts may compose other
            // bytes; the hash is what proves the stored ones.
            std::cout << (again == file.bytes ? "; composed again: the same bytes"
                                              : "; composed again: other bytes (another version?)");
        }
        std::cout << '\n';
    }
    if (files.empty())
        std::cout << "no issued documents\n";
    return changed ? 2 : 0;
}

int writeRegisterCsv(const std::string &path, const std::optional<std::string> &output, const std::string &today)
{
    RegisterDatabase db;
    if (!openRegister(db, path))
        return 1;
    std::string csv;
    try {
        const std::vector<RegisterRow> rows = db.rows();
        csv = registerCsv(rows, RegisterView::make(rows, {}, {}, today).shown, today);
    } catch (const std::exception &error) {
        std::cerr << "fennick-render: " << path << ": " << error.what() << '\n';
        return 1;
    }
    // No output given counts as "-", standard output. Messages go to standard error, so they never
    // mix with the CSV.
    const std::string failure = writeOutputFile(output.value_or("-"), csv);
    if (!failure.empty()) {
        std::cerr << "fennick-render: " << output.value_or("-") << ": " << failure << '\n';
        return 1;
    }
    return 0;
}

int prepareDueDrafts(const std::string &path, const std::string &outDir, const Clock &clock)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(utf8Path(path), error)) {
        std::cerr << "fennick-render: " << path << ": no such register file\n";
        return 1;
    }
    RegisterDatabase db;
    // Writable: the drafts go into it, beside a running program if need be
    // (SQLite serialises the writes).
    const RegisterDatabase::Opening opening = db.open(utf8Path(path));
    // An existing file can still come back as created when it held no register; it is refused
    // here, since a mistyped path must not pass for a register with nothing due.
    if (!opening.ok || opening.created) {
        std::cerr << "fennick-render: " << path
                  << ": cannot be used as a register: " << (opening.ok ? "it is empty" : opening.problem) << '\n';
        return 1;
    }
    // The clock is read once, so the due date, the saved-at text and the microsecond count passed
    // to prepareDue all describe the same moment, even around midnight.
    const auto now = clock.now();
    // The saved-at time as the program writes it (local, to the millisecond).
    const LocalDateTime at = LocalDateTime::fromTimePoint(now);
    char savedAt[32];
    // Integer division cuts microseconds down to milliseconds: 42,900 gives "042". With a
    // four-digit year the text is 23 characters and its terminator, well within the buffer.
    std::snprintf(savedAt, sizeof savedAt, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", at.date.year, at.date.month,
                  at.date.day, at.hour, at.minute, at.second, at.microsecond / 1000);
    std::vector<RegisterDatabase::Prepared> prepared;
    try {
        prepared =
            db.prepareDue(localDate(now), savedAt,
                          std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count(), clock);
    } catch (const std::exception &failure) {
        std::cerr << "fennick-render: " << path << ": " << failure.what() << '\n';
        return 1;
    }
    int status = 0;
    for (const RegisterDatabase::Prepared &draft : prepared) {
        const std::optional<std::string> data = db.documentData(draft.id);
        const auto object = data ? parseJsonText(*data) : std::nullopt;
        std::string name = pdfFileName(documentFromJson(object ? *object : Json::object(), clock));
        // The name comes from the same function as a PDF export's, and its last four characters
        // are swapped: "INV-0043.pdf" becomes "INV-0043.json". This relies on pdfFileName ending
        // its names in ".pdf". Data that is missing or not JSON is named as an empty object would
        // be.
        name.replace(name.size() - 4, 4, ".json");
        const std::string target = utf8Text(utf8Path(outDir) / utf8Path(name));
        const std::string failure = writeOutputFile(target, data.value_or("{}"));
        if (!failure.empty()) {
            std::cerr << "fennick-render: " << target << ": " << failure << '\n';
            // The draft is already in the register at this point, so one file that cannot be
            // written does not stop the others; the failure is kept for the exit status.
            status = 1;
            continue;
        }
        std::cout << draft.number << " of " << draft.issueDate << ": prepared as a draft, " << target << '\n';
    }
    if (prepared.empty())
        std::cout << "nothing has fallen due\n";
    return status;
}

} // namespace fennick
