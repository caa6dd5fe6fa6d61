/*
 * Turns the document's validation issues into checks that a form field can run on itself.
 * `forField` maps a document member to its stored key and leaves the rest to `forKey`, whose check
 * validates the whole document at each run and picks out the issue for that key.
 */
#include "FieldCheck.h"

#include "core/Validation.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <utility>

namespace fennick {

FieldCheck::Check FieldCheck::forKey(const Workspace &workspace, const Translator &translator, std::string key)
{
    // The key is moved into the check, but the workspace and the translator are held by reference
    // and must outlive it.
    return [&workspace, &translator, key = std::move(key)](const QString &) {
        // The field writes every edit at once: the document holds the text.
        for (const ValidationIssue &issue : fieldIssues(workspace.document())) {
            // The first issue with this key wins, so a field with two problems shows them one
            // after the other.
            if (issue.field == key)
                return translator.tr(QString::fromStdString(issue.message));
        }
        return QString();
    };
}

FieldCheck::Check FieldCheck::forField(const Workspace &workspace, const Translator &translator,
                                       std::string InvoiceDocument::*field)
{
    static const std::pair<std::string InvoiceDocument::*, const char *> keys[] = {
        {&InvoiceDocument::invoiceNumber, "invoiceNumber"},
        {&InvoiceDocument::businessName, "businessName"},
        {&InvoiceDocument::clientName, "clientName"},
        {&InvoiceDocument::businessEmail, "businessEmail"},
        {&InvoiceDocument::clientEmail, "clientEmail"},
        {&InvoiceDocument::precedingInvoiceNumber, "precedingInvoiceNumber"},
        {&InvoiceDocument::iban, "iban"},
        {&InvoiceDocument::bic, "bic"},
    };
    for (const auto &[member, key] : keys) {
        if (member == field)
            return forKey(workspace, translator, key);
    }
    // An empty function tests as false, which FormTextField takes as having nothing to check.
    return {};
}

} // namespace fennick
