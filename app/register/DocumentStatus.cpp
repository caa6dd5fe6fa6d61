/*
 * Works out a document's status from its register row and today's date, and maps each status to a
 * display text and a key. The status is the first rule that matches, so the order of the tests
 * decides between statuses that hold at once.
 */
#include "DocumentStatus.h"

namespace fennick {

DocumentStatus statusOf(const RegisterRow &row, std::string_view todayIso)
{
    if (row.state == RegisterState::cancelled)
        return DocumentStatus::cancelled;
    if (row.state == RegisterState::draft)
        return DocumentStatus::draft;
    // Tested before the payments: a fully paid invoice that was later corrected shows as
    // corrected, not paid.
    if (!row.correctedBy.empty())
        return DocumentStatus::corrected;
    if (!row.creditedBy.empty())
        return DocumentStatus::credited;
    // The first test keeps a document with a total of 0 and no payments from counting as paid,
    // since 0 >= 0 holds.
    if (row.paid > 0 && row.paid >= row.gross)
        return DocumentStatus::paid;
    // ISO dates compare as text.
    if (!row.dueDate.empty() && row.dueDate < todayIso && row.outstanding() > 0)
        return DocumentStatus::overdue;
    // A part payment on a document past its due date was already answered as overdue. One due
    // today gets here, because the date test is strictly before today.
    if (row.paid > 0)
        return DocumentStatus::partlyPaid;
    if (!row.sentDate.empty())
        return DocumentStatus::sent;
    return DocumentStatus::issued;
}

std::string_view statusText(DocumentStatus status)
{
    switch (status) {
    case DocumentStatus::draft:
        return "Draft";
    case DocumentStatus::issued:
        return "Issued";
    case DocumentStatus::sent:
        return "Sent";
    case DocumentStatus::partlyPaid:
        return "Partly paid";
    case DocumentStatus::paid:
        return "Paid";
    case DocumentStatus::overdue:
        return "Overdue";
    case DocumentStatus::cancelled:
        return "Cancelled";
    case DocumentStatus::credited:
        return "Credited";
    case DocumentStatus::corrected:
        return "Corrected";
    }
    // Reached only by a value that is none of the enumerators.
    return "Draft";
}

std::string_view statusKey(DocumentStatus status)
{
    switch (status) {
    case DocumentStatus::draft:
        return "draft";
    case DocumentStatus::issued:
        return "issued";
    case DocumentStatus::sent:
        return "sent";
    case DocumentStatus::partlyPaid:
        return "partly-paid";
    case DocumentStatus::paid:
        return "paid";
    case DocumentStatus::overdue:
        return "overdue";
    case DocumentStatus::cancelled:
        return "cancelled";
    case DocumentStatus::credited:
        return "credited";
    case DocumentStatus::corrected:
        return "corrected";
    }
    return "draft";
}

std::optional<DocumentStatus> statusFromKey(std::string_view key)
{
    // Compares with statusKey's own texts, so the two directions cannot drift apart; a status left
    // out of allStatuses would not be found. The match is exact, including case.
    for (const DocumentStatus status : allStatuses) {
        if (statusKey(status) == key)
            return status;
    }
    return std::nullopt;
}

} // namespace fennick
