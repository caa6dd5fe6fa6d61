#pragma once

#include "RegisterRecord.h"

#include <optional>
#include <string_view>

namespace fennick {

// Where a document stands. Only draft, issued and cancelled are stored;
// sent follows from a sent date, partly paid and paid from the payments,
// overdue from the due date and today, credited and corrected from the
// issued documents that cite it, so it is never out of date.
enum class DocumentStatus
{
    draft,
    issued,
    sent,
    partlyPaid,
    paid,
    overdue,
    cancelled,
    credited, // an issued credit note cites it
    corrected // an issued corrective invoice replaces it
};

inline constexpr DocumentStatus allStatuses[] = {
    DocumentStatus::draft,      DocumentStatus::issued,   DocumentStatus::sent,
    DocumentStatus::partlyPaid, DocumentStatus::paid,     DocumentStatus::overdue,
    DocumentStatus::cancelled,  DocumentStatus::credited, DocumentStatus::corrected};

// Corrected or credited once an issued document cites it (whatever its
// payments: what is owed then follows from the later document); paid once
// the payments reach the total; overdue when an issued document's due date
// is before today and something is outstanding, even partly paid.
DocumentStatus statusOf(const RegisterRow &row, std::string_view todayIso);
// English, as the screen translates it and the CSV writes it: "Partly paid".
std::string_view statusText(DocumentStatus status);
// "partly-paid": for scripts and object names.
std::string_view statusKey(DocumentStatus status);
std::optional<DocumentStatus> statusFromKey(std::string_view key);

} // namespace fennick
