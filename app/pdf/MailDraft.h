#pragma once

#include <string>

namespace fennick {

struct InvoiceDocument;

// The e-mail that carries a document: to the client, with a subject and a
// short body in the document's language ("Invoice INV-0042 from Northstar
// Studio", the total and the due date), the amounts and dates as the page
// shows them.
struct MailDraft
{
    std::string recipient; // the client's address, trimmed; may be empty
    std::string subject;
    std::string body; // lines separated by "\n"
};

// Takes a normalised copy of the document, as the composer does.
MailDraft mailDraftOf(const InvoiceDocument &doc);

} // namespace fennick
