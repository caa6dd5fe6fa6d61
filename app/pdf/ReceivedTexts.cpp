/*
 * Turns the outcome of reading and checking a received invoice into sentences in the reader's
 * language, and its payment data into plain text. Wording passes through tr, which asks the
 * translator given to the constructor and then fills the placeholders by way of replaced. Numbers
 * and dates are formatted by the LocaleFormat that the caller passes in; the stored locale tag is
 * not applied here, so the caller has to choose a format that fits it. finding and paymentDetails
 * both write amounts through receivedAmount, so an amount looks the same in either. The methods
 * are const and change no member, so they need no particular order.
 */
#include "ReceivedTexts.h"

#include "core/LocaleFormat.h"

#include <algorithm>

namespace fennick {

namespace {
// Searching resumes behind the inserted value, so a value that contains its own placeholder is not
// expanded again and the loop ends. With "{term}: {term}" and the value "BT-106", the first match
// is at 0, the search goes on from 6 and finds the second at 8. A name that does not occur leaves
// the text as it was.
std::string replaced(std::string text, std::string_view name, const std::string &value)
{
    const std::string key = "{" + std::string(name) + "}";
    for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
        text.replace(at, key.size(), value);
    return text;
}
} // namespace

ReceivedTexts::ReceivedTexts(Translate translate, std::string localeTag, bool rightToLeft)
    : m_translate(std::move(translate)), m_localeTag(std::move(localeTag)), m_rightToLeft(rightToLeft)
{}

std::string ReceivedTexts::tr(std::string_view english) const
{
    // An empty std::function throws when called, so it is tested first.
    return m_translate ? m_translate(english) : std::string(english);
}

std::string ReceivedTexts::tr(std::string_view english,
                              std::initializer_list<std::pair<std::string_view, std::string>> values) const
{
    // Translated before the values go in: the translator is asked for the English text with its
    // placeholders intact, which is the same for every invoice.
    std::string text = tr(english);
    for (const auto &[name, value] : values)
        text = replaced(std::move(text), name, value);
    return text;
}

// The scale is held between 2 and 6 decimals: a scale of 0 gives 2, 4 stays 4, and 8 gives 6.
std::string receivedAmount(LocaleFormat &format, const std::string &currency, const Decimal &amount)
{
    // Read back from at most 18 + 12 digits: a double holds what is shown.
    return format.money(currency, amount.toDouble(), std::clamp(amount.scale(), 2, 6));
}

std::string ReceivedTexts::finding(const CheckFinding &finding, LocaleFormat &format, const std::string &currency) const
{
    // Missing entries and unknown codes have no amounts to compare and return at once; only a
    // mismatch goes on to the code below the switch.
    switch (finding.kind) {
    case CheckFinding::Kind::missing:
        return tr("A required entry is missing: {term} ({rule}).", {{"term", finding.term}, {"rule", finding.rule}});
    case CheckFinding::Kind::unknownCode:
        return tr("\u201c{code}\u201d is not a known code for {term} ({rule}).",
                  {{"code", finding.code}, {"term", finding.term}, {"rule", finding.rule}});
    case CheckFinding::Kind::mismatch:
        break;
    }
    // An amount or rate that the finding lacks becomes empty text, so its placeholder disappears
    // instead of showing up in the sentence.
    const std::string stated = finding.stated ? receivedAmount(format, currency, *finding.stated) : "";
    const std::string computed = finding.computed ? receivedAmount(format, currency, *finding.computed) : "";
    const std::string rate = finding.taxRate ? format.rate(finding.taxRate->toDouble()) : "";
    // One list serves all the sentences below, since a name that a sentence does not use is simply
    // not found in it.
    const std::initializer_list<std::pair<std::string_view, std::string>> values = {
        {"stated", stated}, {"computed", computed}, {"category", finding.taxCategory},
        {"rate", rate},     {"term", finding.term}, {"rule", finding.rule}};
    const std::string_view term = finding.term;
    // The term selects a sentence that says in words which figures disagree; a term without one of
    // its own ends at the general sentence, which names the term and the rule.
    if (term == "BT-106")
        return tr("The sum of the lines does not match the lines: {stated} stated, {computed} computed.", values);
    if (term == "BT-107")
        return tr("The total of the allowances does not match them: {stated} stated, {computed} computed.", values);
    if (term == "BT-108")
        return tr("The total of the charges does not match them: {stated} stated, {computed} computed.", values);
    if (term == "BT-109")
        return tr("The total without tax does not match the lines: {stated} stated, {computed} computed.", values);
    if (term == "BT-110")
        return tr("The tax total does not match the tax breakdown: {stated} stated, {computed} computed.", values);
    if (term == "BT-112")
        return tr("The total does not match the lines: {stated} stated, {computed} computed.", values);
    if (term == "BT-115")
        return tr("The amount due does not match the total: {stated} stated, {computed} computed.", values);
    // Each text stays one literal right after tr(, where the translation
    // files' test finds it.
    // clang-format off
    if (term == "BT-116")
        return tr("The taxable amount of {category} {rate}% does not match the lines: {stated} stated, {computed} computed.", values);
    if (term == "BT-117")
        return tr("The tax of {category} {rate}% does not match its taxable amount: {stated} stated, {computed} computed.", values);
    // clang-format on
    return tr("{term} does not match ({rule}): {stated} stated, {computed} computed.", values);
}

std::string ReceivedTexts::problem(const ReceivedFile &file) const
{
    // What file.detail holds depends on the problem: the parser's message for notXml, the root
    // element's name for notEInvoice, the attachment's name for attachmentUnreadable. A new
    // problem needs its own case, or it ends at the empty text after the switch.
    switch (file.problem) {
    case ReceivedFileProblem::none:
        return {};
    case ReceivedFileProblem::unreadable:
        return tr("This file cannot be read.");
    case ReceivedFileProblem::tooLarge:
        return tr("This file is too large to be an e-invoice.");
    case ReceivedFileProblem::xmlUnavailable:
        return tr("E-invoices cannot be read on this system: libxml2 is missing.");
    case ReceivedFileProblem::notXml:
        return tr("This file is not well-formed XML (line {line}: {detail}).",
                  {{"line", std::to_string(file.line)}, {"detail", file.detail}});
    case ReceivedFileProblem::doctype:
        return tr("This file declares a document type (DTD), which an e-invoice never does; it was not read.");
    case ReceivedFileProblem::tooDeep:
        return tr("This file nests its elements deeper than any e-invoice; it was not read.");
    case ReceivedFileProblem::notEInvoice:
        return tr("This XML file is not an e-invoice: its root element is \u201c{root}\u201d.",
                  {{"root", file.detail}});
    case ReceivedFileProblem::pdfUnsupported:
        return tr("Fennick for Windows opens e-invoices as XML files, not inside a PDF: open the XML file.");
    case ReceivedFileProblem::pdfUnavailable:
        return tr("PDF e-invoices cannot be read on this system: libqpdf is missing.");
    case ReceivedFileProblem::pdfDamaged:
        return tr("This PDF is damaged and cannot be read.");
    case ReceivedFileProblem::pdfWithoutEInvoice:
        return tr("This PDF has no e-invoice attached (no factur-x.xml, zugferd-invoice.xml or xrechnung.xml).");
    case ReceivedFileProblem::attachmentUnreadable:
        return tr("The e-invoice attached to this PDF ({name}) is too large or stored in a way Fennick does not read.",
                  {{"name", file.detail}});
    }
    return {};
}

std::string ReceivedTexts::paymentDetails(const ReceivedInvoice &in, LocaleFormat &format) const
{
    std::string text;
    // An entry without a value is left out together with its label, so the calls below need not
    // test for empty fields.
    const auto line = [&](const std::string &label, const std::string &value) {
        if (!value.empty())
            text += label + ": " + value + "\n";
    };
    // The seller is paid unless the invoice names a separate payee; an account's own name goes
    // before both.
    const std::string payee = in.payee.name.empty() ? in.seller.name : in.payee.name;
    for (const ReceivedAccount &account : in.payment.accounts) {
        line(tr("Payee"), account.name.empty() ? payee : account.name);
        line(tr("IBAN"), account.iban);
        line(tr("BIC"), account.bic);
    }
    // Without accounts the loop writes nothing, so the payee is added here once.
    if (in.payment.accounts.empty())
        line(tr("Payee"), payee);
    // The invoice number stands in for a missing reference, so that the payment can still be
    // matched to the invoice.
    line(tr("Payment reference"), in.payment.reference.empty() ? in.number : in.payment.reference);
    if (in.totals.payable)
        line(tr("Amount due"), receivedAmount(format, in.currency, *in.totals.payable));
    // An empty date is kept from format.date and passed on as empty text, which drops the line.
    line(tr("Due date"), in.dueDate.empty() ? std::string() : format.date(in.dueDate));
    return text;
}

} // namespace fennick
