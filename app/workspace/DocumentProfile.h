#pragma once

#include "core/InvoiceDocument.h"
#include "core/JsonText.h"
#include "core/Validation.h"
#include "pdf/FontSet.h"
#include "pdf/PdfComposer.h"

#include <functional>
#include <optional>
#include <string>

namespace fennick {

class Clock;

// What the workspace needs to know about the kind of document it edits: its
// identity texts and its document functions. The program has one profile,
// invoices; the workspace knows nothing else about documents.
struct DocumentProfile
{
    std::string slug;        // folder of the document store
    std::string displayName; // the program's name in the main window
    std::string noun;        // id prefix and the word in messages
    int historyLimit = 10;
    std::function<InvoiceDocument(const Json &, const Clock &)> fromJson;
    std::function<InvoiceDocument(const Clock &)> blank;
    std::function<InvoiceDocument(const Clock &)> sample;
    std::function<InvoiceDocument(const InvoiceDocument &, const Clock &)> next;
    std::function<InvoiceDocument(const InvoiceDocument &, const Clock &)> duplicate;
    std::function<std::optional<ValidationIssue>(const InvoiceDocument &)> validate;
    // Runs on a worker thread: must not touch the workspace. The PDF's bytes
    // and the pages they were written from; the memo is the workspace's
    // record of the composition before (see WriterMemo).
    std::function<Composition(const InvoiceDocument &, const FontSet &, const Clock &, ComposePurpose, WriterMemo *)>
        renderPdf;

    // The noun with its first letter in upper case, for the start of a sentence.
    std::string capitalisedNoun() const;

    static DocumentProfile invoice();
};

} // namespace fennick
