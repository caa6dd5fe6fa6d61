#pragma once

#include "core/InvoiceDocument.h"

#include <QString>

#include <functional>
#include <string>

namespace fennick {

class Translator;
class Workspace;

// The checks an export makes of one field, made at the field: why the
// document's field stops an export, in the interface language, or "".
class FieldCheck
{
public:
    using Check = std::function<QString(const QString &)>;

    // For the field with the stored key `key` ("businessName", "iban").
    static Check forKey(const Workspace &workspace, const Translator &translator, std::string key);
    // For a text field of the document; an empty check for one no export
    // looks at on its own.
    static Check forField(const Workspace &workspace, const Translator &translator,
                          std::string InvoiceDocument::*field);
};

} // namespace fennick
