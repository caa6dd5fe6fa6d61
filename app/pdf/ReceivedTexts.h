#pragma once

#include "ReceivedFile.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace fennick {

class LocaleFormat;

// The words of a received invoice's page and messages in the reader's
// language: the interface's translations, handed in by whoever has them (the
// program's translator; English for fennick-render), and the formats of
// that language's locale.
class ReceivedTexts
{
public:
    using Translate = std::function<std::string(std::string_view english)>;
    // No translate: English. `localeTag`: the numbers' and dates' locale
    // ("" gives the program's own fixed formats).
    explicit ReceivedTexts(Translate translate = {}, std::string localeTag = {}, bool rightToLeft = false);

    std::string tr(std::string_view english) const;
    // The translation with each "{name}" replaced by its value.
    std::string tr(std::string_view english,
                   std::initializer_list<std::pair<std::string_view, std::string>> values) const;
    const std::string &localeTag() const { return m_localeTag; }
    bool rightToLeft() const { return m_rightToLeft; }

    // "The total does not match the lines: 1,190.00 stated, 1,428.00 computed."
    std::string finding(const CheckFinding &finding, LocaleFormat &format, const std::string &currency) const;
    // What is wrong with a file that shows no invoice, in one sentence.
    std::string problem(const ReceivedFile &file) const;
    // The bank transfer as plain text for the clipboard: payee, IBAN, BIC,
    // reference and amount, one to a line, in the language of the labels.
    std::string paymentDetails(const ReceivedInvoice &invoice, LocaleFormat &format) const;

private:
    Translate m_translate;
    std::string m_localeTag;
    bool m_rightToLeft;
};

// An exact amount in the locale's format with at least two decimals and
// every decimal the file stated.
std::string receivedAmount(LocaleFormat &format, const std::string &currency, const Decimal &amount);

} // namespace fennick
