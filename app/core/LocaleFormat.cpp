#include "LocaleFormat.h"

#include "CurrencyInfo.h"
#include "IcuDataSource.h"
#include "IsoDate.h"
#include "Money.h"
#include "NumberText.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <unicode/udat.h>
#include <unicode/uloc.h>
#include <unicode/unum.h>
#include <unicode/ustring.h>
#include <unordered_map>

namespace fennick {

namespace {
constexpr std::size_t maxTagLength = 35;

std::string toUtf8(const UChar *text, int32_t length)
{
    std::string out(std::size_t(length) * 3 + 1, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t written = 0;
    u_strToUTF8(out.data(), int32_t(out.size()), &written, text, length, &status);
    if (U_FAILURE(status))
        return {};
    out.resize(std::size_t(written));
    return out;
}

// ICU's locale id for a BCP 47 tag, or "" when the tag is not well formed.
std::string icuId(std::string_view tag)
{
    if (tag.empty() || tag.size() > maxTagLength)
        return {};
    for (char c : tag) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return {};
    }
    IcuDataSource::ensure();
    const std::string text(tag);
    char id[ULOC_FULLNAME_CAPACITY];
    int32_t parsed = 0;
    UErrorCode status = U_ZERO_ERROR;
    uloc_forLanguageTag(text.c_str(), id, sizeof id, &parsed, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING || parsed != int32_t(text.size()))
        return {};
    // Language, script and region only: extensions and variants would let a
    // stored text pick numbering systems or calendars the form never offers.
    char variant[ULOC_FULLNAME_CAPACITY];
    UErrorCode variantStatus = U_ZERO_ERROR;
    const int32_t variantLength = uloc_getVariant(id, variant, sizeof variant, &variantStatus);
    if (std::string_view(id).find('@') != std::string_view::npos || variantLength > 0 || U_FAILURE(variantStatus))
        return {};
    return id;
}

// Whether ICU has its own number data for the language (not a fallback to root).
bool hasNumberData(const std::string &id)
{
    char language[ULOC_LANG_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    uloc_getLanguage(id.c_str(), language, sizeof language, &status);
    if (U_FAILURE(status) || language[0] == '\0')
        return false;
    const int32_t count = unum_countAvailable();
    for (int32_t i = 0; i < count; ++i) {
        if (std::string_view(unum_getAvailable(i)) == language)
            return true;
    }
    return false;
}
} // namespace

struct LocaleFormat::Icu
{
    std::string tag; // canonical, as the formatters were opened for
    std::string id;
    UNumberFormat *money = nullptr;
    std::string moneyCurrency;
    int moneyDigits = -1;
    UNumberFormat *decimal = nullptr;
    UDateFormat *date = nullptr;

    ~Icu()
    {
        if (money)
            unum_close(money);
        if (decimal)
            unum_close(decimal);
        if (date)
            udat_close(date);
    }

    // Formatting through ICU costs microseconds per amount, and a document
    // re-composed after a keystroke shows the same amounts again. A text is
    // recalled by what it was made from: the kind of text, the number's
    // bits and the currency code or date text.
    struct Key
    {
        char kind = 0;
        std::uint64_t bits = 0;
        std::string text;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &key) const
        {
            return std::hash<std::uint64_t>()(key.bits * 0x9E3779B97F4A7C15ull + std::uint64_t(key.kind)) ^
                   std::hash<std::string>()(key.text);
        }
    };
    std::unordered_map<Key, std::string, KeyHash> formatted;

    const std::string *recalled(const Key &key) const
    {
        const auto found = formatted.find(key);
        return found == formatted.end() ? nullptr : &found->second;
    }
    std::string remember(Key key, std::string text)
    {
        if (formatted.size() >= 1024)
            formatted.clear();
        formatted.emplace(std::move(key), text);
        return text;
    }

    // A text not recalled, formatted and remembered. `minFractionDigits`
    // (when not negative) is set on the formatter only here: setting an
    // attribute makes ICU rebuild the formatter, which cost more than the
    // rest of a keystroke.
    std::string rememberDecimal(UNumberFormat *format, Key key, const std::string &digits, int minFractionDigits = -1)
    {
        if (minFractionDigits >= 0)
            unum_setAttribute(format, UNUM_MIN_FRACTION_DIGITS, minFractionDigits);
        return remember(std::move(key), formatDecimal(format, digits));
    }

    std::string formatDecimal(UNumberFormat *format, const std::string &digits) const
    {
        UChar out[256];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            unum_formatDecimal(format, digits.c_str(), int32_t(digits.size()), out, 256, nullptr, &status);
        if (U_FAILURE(status))
            return digits;
        return toUtf8(out, length);
    }
};

namespace {
// Opening ICU's formatters costs far more than a whole composition after a
// keystroke, so each thread keeps those of the locales it used last. ICU's C
// formatters must not be shared between threads; these never are.
constexpr std::size_t keptPerThread = 4;
std::vector<std::unique_ptr<LocaleFormat::Icu>> &keptFormatters()
{
    thread_local std::vector<std::unique_ptr<LocaleFormat::Icu>> kept;
    return kept;
}
} // namespace

LocaleFormat::LocaleFormat(std::string_view localeTag)
{
    std::string canonical = canonicalTag(localeTag);
    if (canonical.empty())
        return;
    // Found by the tag: turning it into ICU's id again took more than all
    // the amounts of a page recalled.
    auto &kept = keptFormatters();
    const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto &icu) { return icu->tag == canonical; });
    if (found != kept.end()) {
        m_icu = std::move(*found);
        kept.erase(found);
        return;
    }
    m_icu = std::make_unique<Icu>();
    m_icu->id = icuId(canonical);
    m_icu->tag = std::move(canonical);
}

LocaleFormat::~LocaleFormat()
{
    if (!m_icu)
        return;
    auto &kept = keptFormatters();
    if (kept.size() == keptPerThread)
        kept.erase(kept.begin());
    kept.push_back(std::move(m_icu));
}

std::string LocaleFormat::canonicalTag(std::string_view tag)
{
    if (tag.empty())
        return {};
    // Every normalised copy of a document asks again: remember the answers.
    thread_local std::vector<std::pair<std::string, std::string>> answers;
    for (const auto &[asked, answer] : answers) {
        if (asked == tag)
            return answer;
    }
    std::string answer = canonicalTagUncached(tag);
    if (answers.size() == 16)
        answers.erase(answers.begin());
    answers.emplace_back(std::string(tag), answer);
    return answer;
}

std::string LocaleFormat::canonicalTagUncached(std::string_view tag)
{
    const std::string id = icuId(tag);
    if (id.empty() || !hasNumberData(id))
        return {};
    char canonical[ULOC_FULLNAME_CAPACITY];
    UErrorCode status = U_ZERO_ERROR;
    uloc_toLanguageTag(id.c_str(), canonical, sizeof canonical, true, &status);
    if (U_FAILURE(status))
        return {};
    return canonical;
}

bool LocaleFormat::localised() const
{
    return m_icu != nullptr;
}

std::string LocaleFormat::money(std::string_view currency, double amount)
{
    return money(currency, amount, CurrencyInfo::minorUnits(currency));
}

std::string LocaleFormat::money(std::string_view currency, double amount, int digits)
{
    if (!m_icu)
        return formatMoney(currency, amount, digits);
    if (!m_icu->money || m_icu->moneyCurrency != currency || m_icu->moneyDigits != digits) {
        if (m_icu->money)
            unum_close(m_icu->money);
        UErrorCode status = U_ZERO_ERROR;
        m_icu->money = unum_open(UNUM_CURRENCY, nullptr, 0, m_icu->id.c_str(), nullptr, &status);
        if (U_FAILURE(status)) {
            m_icu->money = nullptr;
            return formatMoney(currency, amount, digits);
        }
        UChar code[4] = {};
        const std::string text(currency.substr(0, 3));
        u_charsToUChars(text.c_str(), code, int32_t(text.size()));
        unum_setTextAttribute(m_icu->money, UNUM_CURRENCY_CODE, code, int32_t(text.size()), &status);
        unum_setAttribute(m_icu->money, UNUM_MIN_FRACTION_DIGITS, digits);
        unum_setAttribute(m_icu->money, UNUM_MAX_FRACTION_DIGITS, digits);
        m_icu->moneyCurrency = std::string(currency);
        m_icu->moneyDigits = digits;
    }
    // The amounts of a page come back with every keystroke: recalled by the
    // amount itself, before it is rounded into digits.
    Icu::Key key{'M', std::bit_cast<std::uint64_t>(amount), std::string(currency) + char('0' + digits)};
    if (const std::string *known = m_icu->recalled(key))
        return *known;
    // Rounded by the program's own half-up rule first, so the page and the
    // totals never differ by ICU's rounding.
    return m_icu->rememberDecimal(m_icu->money, std::move(key), plainDecimal(amount, digits));
}

std::string LocaleFormat::date(std::string_view isoText)
{
    if (!m_icu)
        return displayDate(isoText);
    const auto parsed = parseIsoDate(isoText);
    if (!parsed)
        return "-";
    // Every keystroke shows the same dates again; ICU takes microseconds.
    Icu::Key key{'d', 0, std::string(isoText)};
    if (const std::string *known = m_icu->recalled(key))
        return *known;
    if (!m_icu->date) {
        const std::string id =
            m_icu->id + (m_icu->id.find('@') == std::string::npos ? "@" : ";") + "calendar=gregorian";
        UErrorCode status = U_ZERO_ERROR;
        static const UChar utc[] = {'U', 'T', 'C', 0};
        m_icu->date = udat_open(UDAT_NONE, UDAT_MEDIUM, id.c_str(), utc, -1, nullptr, 0, &status);
        if (U_FAILURE(status)) {
            m_icu->date = nullptr;
            return displayDate(isoText);
        }
    }
    UChar out[128];
    UErrorCode status = U_ZERO_ERROR;
    const UDate at = double(parsed->toDays()) * 86400000.0;
    const int32_t length = udat_format(m_icu->date, at, out, 128, nullptr, &status);
    if (U_FAILURE(status))
        return displayDate(isoText);
    return m_icu->remember(std::move(key), toUtf8(out, length));
}

namespace {
UNumberFormat *openDecimal(const std::string &id)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat *format = unum_open(UNUM_DECIMAL, nullptr, 0, id.c_str(), nullptr, &status);
    if (U_FAILURE(status))
        return nullptr;
    unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, 40);
    return format;
}
} // namespace

std::string LocaleFormat::number(double x)
{
    if (!m_icu)
        return numberFieldText(x);
    if (!m_icu->decimal && !(m_icu->decimal = openDecimal(m_icu->id)))
        return numberFieldText(x);
    const double shown = std::isfinite(x) ? x + 0.0 : 0.0;
    Icu::Key key{'n', std::bit_cast<std::uint64_t>(shown), {}};
    if (const std::string *known = m_icu->recalled(key))
        return *known;
    return m_icu->rememberDecimal(m_icu->decimal, std::move(key), shortestFixed(shown), 0);
}

std::string LocaleFormat::rate(double x)
{
    Icu::Key key{'r', std::bit_cast<std::uint64_t>(x), {}};
    if (m_icu) {
        if (const std::string *known = m_icu->recalled(key))
            return *known;
    }
    std::string text = fixedHalfUp(x, 2);
    const bool whole = text.size() > 3 && text.compare(text.size() - 3, 3, ".00") == 0;
    if (whole)
        text.resize(text.size() - 3);
    if (!m_icu)
        return text;
    if (!m_icu->decimal && !(m_icu->decimal = openDecimal(m_icu->id)))
        return text;
    return m_icu->rememberDecimal(m_icu->decimal, std::move(key), text, whole ? 0 : 2);
}

} // namespace fennick
