#pragma once

#include "TextBinding.h"
#include "core/TypedNumber.h"

#include <QString>

#include <functional>
#include <optional>

namespace fennick {

class Translator;
class Workspace;

// Reads what is typed into the form's number fields by the marks of the
// document's format locale, or, without one, of the interface language, and
// says in that language why a text cannot be taken.
class NumberReader
{
public:
    NumberReader(const Workspace &workspace, const Translator &translator);

    // The number, or nothing for a text that is not one or is out of range.
    std::optional<double> value(const QString &text, double max) const;
    // Why the text cannot be taken, or "".
    QString problem(const QString &text, double max) const;
    // A stored number as the field shows it, in the same marks, so that it
    // reads back as itself: "1,125" in German, not "1.125" (which groups).
    QString text(double value) const;
    // What a typed text stores: nothing for one value() refuses.
    std::function<std::optional<double>(const QString &)> store(double max) const;
    // A number member of the document up to `max`, shown empty for 0.
    TextBinding binding(Workspace &workspace, double InvoiceDocument::*member, double max) const;
    // problem() for FormTextField::setCheck.
    std::function<QString(const QString &)> check(double max) const;

    NumberMarks marks() const;

private:
    const Workspace &m_workspace;
    const Translator &m_translator;
};

} // namespace fennick
