/*
 * Reads what someone typed into a number field, strictly: the whole text must be one number, or a
 * problem comes back in place of a value. The text is first split into runs of digits and marks,
 * then one mark at most is chosen as the decimal one, and the marks before it must form proper
 * groups. What is left is rewritten as plain ASCII with a point and parsed, and sign and range are
 * judged last. In German, "1.800,50" gives the groups 1 and 800, the comma as decimal mark, and
 * "1800.50" to parse.
 */
#include "TypedNumber.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace fennick {

namespace {
// One decoded code point; U+FFFD for a broken sequence.
char32_t nextCodePoint(std::string_view text, std::size_t &at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    // The lead byte's high bits give the sequence length; 0 stands for a byte that cannot start
    // one.
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || at + std::size_t(length) > text.size()) {
        // Broken input moves on by a single byte, so the caller's loop always ends and the next
        // byte is tried as a fresh start.
        ++at;
        return 0xFFFD;
    }
    // The shift leaves just the lead's payload bits: for two bytes 0x7F >> 2 is 0x1F. The no-break
    // space C2 A0 thus gives 0x02, then (0x02 << 6) | 0x20 = 0xA0.
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        const unsigned char next = byte(at + std::size_t(i));
        if ((next >> 6) != 0x2) {
            ++at;
            return 0xFFFD;
        }
        point = (point << 6) | (next & 0x3F);
    }
    at += std::size_t(length);
    return point;
}

char32_t firstCodePoint(std::string_view text)
{
    std::size_t at = 0;
    return text.empty() ? 0 : nextCodePoint(text, at);
}

bool isBlank(char32_t c)
{
    return c == ' ' || c == '\t' || c == 0x00A0 || c == 0x2009 || c == 0x202F;
}

// The digit's value, or -1: ASCII, Arabic-Indic and Extended Arabic-Indic.
int digitValue(char32_t c)
{
    if (c >= '0' && c <= '9')
        return int(c - '0');
    if (c >= 0x0660 && c <= 0x0669)
        return int(c - 0x0660);
    if (c >= 0x06F0 && c <= 0x06F9)
        return int(c - 0x06F0);
    return -1;
}

// Point and comma stay undecided while the text is split, since their meaning depends on what
// follows them.
enum class Mark
{
    point,   // "." : decimal or group, by the rules
    comma,   // "," : the same
    decimal, // the Arabic decimal separator
    group,   // blanks, apostrophes, the Arabic thousands separator
};

// Either a run of digits or a single mark. Adjacent digits join one run, so two digit tokens never
// stand side by side.
struct Token
{
    bool isDigits;
    std::string digits; // ASCII
    Mark mark = Mark::group;
};

// One run of digits, or none, passes at any length, so "1800" and ".5" are fine. "18,00,000" gives
// the sizes 2, 2, 3 and passes; "1800 000" gives 4, 3 and fails.
bool validGroups(const std::vector<std::size_t> &sizes)
{
    // 1 800 000 and the Indian 18,00,000: a lead of one to three digits, then
    // groups of two or three, the last of three.
    if (sizes.size() < 2)
        return true;
    if (sizes.front() < 1 || sizes.front() > 3 || sizes.back() != 3)
        return false;
    for (std::size_t i = 1; i + 1 < sizes.size(); ++i) {
        if (sizes[i] != 2 && sizes[i] != 3)
            return false;
    }
    return true;
}
} // namespace

TypedNumber readTypedNumber(std::string_view text, const NumberMarks &marks, double max)
{
    constexpr TypedNumber notANumber{0, TypedNumber::Problem::notANumber};
    std::vector<Token> tokens;
    bool negative = false;
    bool signSeen = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const char32_t c = nextCodePoint(text, at);
        const int digit = digitValue(c);
        if (digit >= 0) {
            if (tokens.empty() || !tokens.back().isDigits)
                tokens.push_back({true, {}});
            // Digits of every accepted script are stored as ASCII, the form the parser at the end
            // can read.
            tokens.back().digits.push_back(char('0' + digit));
            continue;
        }
        if (c == '-' || c == 0x2212 || c == '+') {
            // Only in front of the number.
            if (signSeen || !tokens.empty())
                return notANumber;
            // Kept apart from `negative` so that a second sign is refused after "+" too, and a
            // lone sign is told from empty text.
            signSeen = true;
            negative = c != '+';
            continue;
        }
        Mark mark;
        if (c == '.')
            mark = Mark::point;
        else if (c == ',')
            mark = Mark::comma;
        else if (c == 0x066B)
            mark = Mark::decimal;
        else if (isBlank(c) && tokens.empty())
            continue; // blanks in front of the number (and of its sign)
        else if (isBlank(c) || c == '\'' || c == 0x2019 || c == 0x066C)
            mark = Mark::group;
        else
            return notANumber;
        tokens.push_back({false, {}, mark});
    }
    // Blanks after the number are no marks.
    while (!tokens.empty() && !tokens.back().isDigits && tokens.back().mark == Mark::group)
        tokens.pop_back();
    if (tokens.empty())
        return signSeen ? notANumber : TypedNumber{};

    // Which of "." and "," is the decimal mark, if either.
    int points = 0, commas = 0;
    std::size_t lastPoint = 0, lastComma = 0;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].isDigits)
            continue;
        if (tokens[i].mark == Mark::point) {
            ++points;
            lastPoint = i;
        } else if (tokens[i].mark == Mark::comma) {
            ++commas;
            lastComma = i;
        }
    }
    const auto markOf = [](const std::string &text) {
        const char32_t c = firstCodePoint(text);
        return c == '.' ? Mark::point : c == ',' ? Mark::comma : Mark::group;
    };
    // A language mark other than "." or "," becomes Mark::group here, which never equals the
    // single point or comma tested below.
    const Mark ownDecimal = markOf(marks.decimal);
    const Mark ownGroup = markOf(marks.group);
    // An index past the last token means that no decimal mark was found; the loops below rely on
    // this.
    std::size_t decimalAt = tokens.size(); // none
    if (points > 0 && commas > 0) {
        const bool pointLast = lastPoint > lastComma;
        // The last kind of mark must occur once to be the decimal one: "1.800,000,000" is refused.
        if ((pointLast ? points : commas) != 1)
            return notANumber;
        decimalAt = pointLast ? lastPoint : lastComma;
    } else if (points + commas == 1) {
        const std::size_t i = points ? lastPoint : lastComma;
        const Mark mark = tokens[i].mark;
        const bool threeFollow = i + 1 < tokens.size() && tokens[i + 1].isDigits && tokens[i + 1].digits.size() == 3 &&
                                 i + 2 == tokens.size();
        // More than three digits in front cannot be a group, so "1234,567" in English is read as
        // 1234.567.
        const bool groupsBefore = i > 0 && tokens[i - 1].isDigits && tokens[i - 1].digits.size() <= 3;
        // "1,800" in German stops here as 1.8. In English the comma is the group mark and three
        // digits follow, so no decimal is set and it stays 1800; "12,5" takes the last branch and
        // becomes 12.5.
        if (mark == ownDecimal) {
            decimalAt = i;
        } else if (threeFollow && groupsBefore) {
            // The language groups with it, or uses neither: "1.800" in French
            // could be either, so only the language's own group mark groups.
            if (mark != ownGroup)
                return notANumber;
        } else {
            decimalAt = i;
        }
    }
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isDigits && tokens[i].mark == Mark::decimal) {
            // The Arabic separator is always decimal, so a second one, or another mark already
            // chosen as decimal, makes the text ambiguous.
            if (decimalAt != tokens.size() && decimalAt != i)
                return notANumber;
            decimalAt = i;
        }
    }

    // The whole part's groups, then the fraction, which has no marks.
    std::string plain;
    std::vector<std::size_t> groups;
    // Starts as true so that a mark in front of the first digits is refused like two marks in a
    // row.
    bool afterMark = true;
    for (std::size_t i = 0; i < decimalAt && i < tokens.size(); ++i) {
        if (tokens[i].isDigits) {
            groups.push_back(tokens[i].digits.size());
            plain += tokens[i].digits;
            afterMark = false;
        } else {
            if (afterMark)
                return notANumber; // a mark at the start, or two in a row
            afterMark = true;
        }
    }
    if (decimalAt < tokens.size()) {
        // A group mark may not touch the decimal one, as in "1 ,5"; with no whole part at all,
        // ",5" is still accepted.
        if (!groups.empty() && afterMark)
            return notANumber;
        if (decimalAt + 1 < tokens.size()) {
            // The fraction is one unbroken run of digits: "1.5 0" is refused, while "12." with
            // nothing after it is 12.
            if (decimalAt + 2 != tokens.size() || !tokens[decimalAt + 1].isDigits)
                return notANumber;
            plain += '.';
            plain += tokens[decimalAt + 1].digits;
        } else if (groups.empty()) {
            return notANumber; // a mark alone
        }
    } else if (afterMark) {
        return notANumber;
    }
    if (!validGroups(groups))
        return notANumber;
    if (plain.empty() || plain == ".")
        return notANumber;
    if (plain.front() == '.')
        plain.insert(plain.begin(), '0');

    double value = 0;
    // from_chars ignores the locale, so the point is always the decimal mark. It leaves `value`
    // untouched when the number is out of range, so the error has to be tested before the value is
    // used.
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (end != plain.data() + plain.size())
        return notANumber;
    if (error == std::errc::result_out_of_range || !std::isfinite(value))
        return {0, TypedNumber::Problem::tooLarge};
    // The sign was never put into `plain`, so it is judged here, before the maximum; "-0" passes
    // as 0.
    if (negative && value != 0)
        return {0, TypedNumber::Problem::negative};
    if (value > max)
        return {0, TypedNumber::Problem::tooLarge};
    return {value + 0.0, TypedNumber::Problem::none};
}

} // namespace fennick
