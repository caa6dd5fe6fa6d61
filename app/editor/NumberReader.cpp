/*
 * Turns typed text into numbers and numbers back into text, using the same marks in both
 * directions. marks() works them out again on each call, so a new format locale or interface
 * language counts from the next read. value() and problem() run the same parser with the same
 * marks and limit, one for the number and the other for the reason of a refusal. store(), check()
 * and binding() wrap them as callbacks for the form's inputs.
 */
#include "NumberReader.h"

#include "core/NumberText.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QLocale>

#include <cmath>

namespace fennick {

namespace {
// A whole number with the group mark every three digits: the limits are.
QString grouped(double whole, const NumberMarks &marks)
{
    // Rounded down first, because 'f' with no decimals would round 999.99 up to 1000 and name a
    // limit above the real one. The 'f' format also keeps large limits out of exponent notation.
    const QString digits = QString::number(std::floor(whole), 'f', 0);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A mark goes before a digit when the digits left are a multiple of three: "1250000" gets
        // one at i = 1 (six left) and at i = 4 (three left). The test for i > 0 keeps "250" from
        // starting with a mark.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += QString::fromStdString(marks.group);
        out += digits[i];
    }
    return out;
}
} // namespace

NumberReader::NumberReader(const Workspace &workspace, const Translator &translator)
    : m_workspace(workspace), m_translator(translator)
{}

NumberMarks NumberReader::marks() const
{
    const std::string &format = m_workspace.document().formatLocale;
    const QLocale locale(format.empty() ? m_translator.currentLanguage() : QString::fromStdString(format));
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Arabic marks are always read; with them, digits are typed with the
    // marks a keyboard's number row has.
    if (decimal != QLatin1String(".") && decimal != QLatin1String(","))
        return {};
    return {decimal.toStdString(), group.toStdString()};
}

std::optional<double> NumberReader::value(const QString &text, double max) const
{
    const TypedNumber read = readTypedNumber(text.toStdString(), marks(), max);
    if (!read.ok())
        return std::nullopt;
    return read.value;
}

QString NumberReader::problem(const QString &text, double max) const
{
    const NumberMarks shown = marks();
    switch (readTypedNumber(text.toStdString(), shown, max).problem) {
    case TypedNumber::Problem::none:
        return {};
    case TypedNumber::Problem::notANumber:
        // The example is built from the marks in use: with "." for groups and "," for decimals it
        // reads 1.250,50.
        return m_translator.tr("Type a number, such as {example}.",
                               {{QStringLiteral("example"),
                                 QStringLiteral("1") + QString::fromStdString(shown.group) + QStringLiteral("250") +
                                     QString::fromStdString(shown.decimal) + QStringLiteral("50")}});
    case TypedNumber::Problem::negative:
        return m_translator.tr("Type a number that is not negative.");
    case TypedNumber::Problem::tooLarge:
        return m_translator.tr("Type at most {max}.", {{QStringLiteral("max"), grouped(max, shown)}});
    }
    return {};
}

QString NumberReader::text(double value) const
{
    // Infinity and NaN are shown as 0, and adding 0.0 turns a negative zero into a plain one, so
    // no "-0" appears.
    QString shown = QString::fromStdString(shortestFixed(std::isfinite(value) ? value + 0.0 : 0.0));
    shown.replace(QLatin1Char('.'), QString::fromStdString(marks().decimal));
    return shown;
}

std::function<std::optional<double>(const QString &)> NumberReader::store(double max) const
{
    // The callback keeps its own copy of the reader, so the reader may go first. The copy still
    // refers to the workspace and the translator, which must outlive it.
    return [reader = *this, max](const QString &text) { return reader.value(text, max); };
}

TextBinding NumberReader::binding(Workspace &workspace, double InvoiceDocument::*member, double max) const
{
    // store() gives an optional, so TextBinding leaves the stored number alone when a text is
    // refused.
    return {workspace, [w = &workspace, member]() -> double & { return w->document().*member; }, store(max),
            [reader = *this](double value) { return value == 0 ? QString() : reader.text(value); }};
}

std::function<QString(const QString &)> NumberReader::check(double max) const
{
    return [reader = *this, max](const QString &text) { return reader.problem(text, max); };
}

} // namespace fennick
