/*
 * Converts entries of the saved list to JSON and back, along with the timestamps they carry.
 * historyEntryToJson writes the time with localIsoTimestamp; historyEntryFromJson reads it with
 * parseIsoTimestamp and falls back to the clock when the text is no timestamp. The parser walks
 * the text once from left to right through Scanner, whose methods consume what they match, and
 * text left over at the end makes the whole timestamp invalid. The result is local time, with a
 * given offset already applied.
 */
#include "HistoryEntry.h"

#include "core/CalendarDate.h"
#include "core/Clock.h"
#include "core/DocumentJson.h"

#include <cstdio>

namespace fennick {

using namespace std::chrono;

std::string localIsoTimestamp(const LocalDateTime &at)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", at.date.year, at.date.month, at.date.day,
                  at.hour, at.minute, at.second, at.microsecond / 1000);
    std::string out = text;
    // The last three digits are added only when they are not zero: 123456 microseconds give ".123"
    // and then "456", while 123000 stay ".123".
    if (at.microsecond % 1000 != 0) {
        std::snprintf(text, sizeof text, "%03d", at.microsecond % 1000);
        out += text;
    }
    return out;
}

namespace {
class Scanner
{
public:
    explicit Scanner(std::string_view text) : m_text(text) {}
    bool atEnd() const { return m_pos == m_text.size(); }
    bool take(char c)
    {
        if (!atEnd() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    // Exactly `count` ASCII digits.
    std::optional<int> digits(int count)
    {
        // The position moves only after all the digits matched, so a failed call consumes nothing
        // and the caller can still test the same characters.
        if (m_pos + std::size_t(count) > m_text.size())
            return std::nullopt;
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const char c = m_text[m_pos + std::size_t(i)];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        m_pos += std::size_t(count);
        return value;
    }
    // One or more digits as a fraction of a second, in microseconds.
    std::optional<int> fraction()
    {
        int micros = 0;
        int places = 0;
        while (!atEnd() && m_text[m_pos] >= '0' && m_text[m_pos] <= '9') {
            // Digits after the sixth are consumed but dropped, without rounding, so a finer
            // fraction still parses and the value stays below one million.
            if (places < 6) {
                micros = micros * 10 + (m_text[m_pos] - '0');
                ++places;
            }
            ++m_pos;
        }
        if (places == 0)
            return std::nullopt;
        // Scales up a short fraction: ".5" leaves micros 5 and places 1, and five rounds make it
        // 500000.
        while (places++ < 6)
            micros *= 10;
        return micros;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};
} // namespace

std::optional<LocalDateTime> parseIsoTimestamp(std::string_view text)
{
    Scanner in(text);
    const auto year = in.digits(4);
    if (!year || !in.take('-'))
        return std::nullopt;
    const auto month = in.digits(2);
    if (!month || !in.take('-'))
        return std::nullopt;
    const auto day = in.digits(2);
    if (!day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    int hour = 0, minute = 0, second = 0, micros = 0;
    std::optional<int> offsetMinutes; // none: local time
    // Without a separator here the time stays 00:00 and no offset is read; anything that follows
    // the date then fails the atEnd() check.
    if (in.take('T') || in.take(' ')) {
        const auto h = in.digits(2);
        if (!h || !in.take(':'))
            return std::nullopt;
        const auto m = in.digits(2);
        if (!m)
            return std::nullopt;
        hour = *h, minute = *m;
        if (in.take(':')) {
            const auto s = in.digits(2);
            if (!s)
                return std::nullopt;
            second = *s;
            if (in.take('.') || in.take(',')) {
                const auto f = in.fraction();
                if (!f)
                    return std::nullopt;
                micros = *f;
            }
        }
        if (hour > 24 || minute > 59 || second > 60)
            return std::nullopt;
        if (in.take('Z') || in.take('z')) {
            offsetMinutes = 0;
        } else if (in.peek() == '+' || in.peek() == '-') {
            const bool negative = in.take('-');
            if (!negative)
                in.take('+');
            const auto oh = in.digits(2);
            if (!oh)
                return std::nullopt;
            in.take(':');
            // The colon and the minutes are optional: "-05:30" gives -330 and "+02" gives 120. A
            // single leftover digit, as in "+02:3", is not consumed and is rejected by atEnd().
            const int om = in.digits(2).value_or(0);
            offsetMinutes = (negative ? -1 : 1) * (*oh * 60 + om);
        }
    }
    if (!in.atEnd())
        return std::nullopt;

    // Hour 24 and second 60 got through the checks above; the trip through a count of seconds
    // carries them over, so 2025-03-15T24:00 becomes 2025-03-16T00:00.
    const LocalDateTime written = LocalDateTime::fromSeconds(
        LocalDateTime{{*year, *month, *day}, hour, minute, second, 0}.secondsSinceEpoch(), micros);
    if (!offsetMinutes)
        return written.clampedToWritableYears();
    // An instant elsewhere: the local time of it here.
    const std::int64_t utc = written.secondsSinceEpoch() - std::int64_t(*offsetMinutes) * 60;
    // 12:00 written with +02:00 is 10:00 UTC, as 120 minutes were subtracted; that instant is then
    // turned into local time.
    return LocalDateTime::fromUnixSeconds(utc, micros).clampedToWritableYears();
}

Json historyEntryToJson(const HistoryEntry &entry)
{
    Json out = Json::object();
    out["id"] = entry.id;
    out["savedAt"] = localIsoTimestamp(entry.savedAt);
    out["total"] = entry.total ? Json(*entry.total) : Json(nullptr);
    out["data"] = documentToJson(entry.data);
    return out;
}

std::optional<HistoryEntry> historyEntryFromJson(const Json &element, const Clock &clock)
{
    if (!element.is_object())
        return std::nullopt;
    const auto id = element.find("id");
    const auto data = element.find("data");
    if (id == element.end() || !id->is_string() || data == element.end() || !data->is_object())
        return std::nullopt;
    HistoryEntry entry;
    entry.id = id->get<std::string>();
    const auto savedAt = element.find("savedAt");
    const std::string savedText = savedAt == element.end() ? std::string() : jsonPlainText(*savedAt);
    // An entry with a missing or unreadable time is kept and dated now, not dropped.
    entry.savedAt = parseIsoTimestamp(savedText).value_or(LocalDateTime::fromTimePoint(clock.now()));
    const auto total = element.find("total");
    if (total != element.end() && total->is_number())
        entry.total = total->get<double>();
    entry.data = documentFromJson(*data, clock);
    return entry;
}

} // namespace fennick
