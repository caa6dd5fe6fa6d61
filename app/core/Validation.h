#pragma once

#include "InvoiceDocument.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fennick {

// What stops a document from being exported: the JSON key of the field at
// fault and the English message the workspace shows.
struct ValidationIssue
{
    std::string field;
    std::string message;

    friend bool operator==(const ValidationIssue &, const ValidationIssue &) = default;
};

// The HTML standard's rule for a valid e-mail address, matched by hand.
bool isValidEmail(std::string_view text);

// The problems of the fields that are checked one by one, in the order an
// export names them; every field at fault is there, not only the first.
std::vector<ValidationIssue> fieldIssues(const InvoiceDocument &doc);

// The first problem that stops an export, or nothing.
std::optional<ValidationIssue> validateDocument(const InvoiceDocument &doc);

} // namespace fennick
