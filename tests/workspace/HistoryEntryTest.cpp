/*
 * Checks how a saved entry becomes JSON and comes back, how freely its timestamp may be written,
 * and which list elements are passed over. Expected times are Auckland wall time, so they hold
 * only in the time zone that the test main sets before the tests run. The pinned clock fills in
 * what a stored entry lacks.
 */
#include "workspace/HistoryEntry.h"
#include "WorkspaceTestSupport.h"
#include "core/DocumentJson.h"

#include <gtest/gtest.h>

using namespace fennick;
using namespace std::chrono;

TEST(HistoryEntry, StoredFormInLocalTime)
{
    const FixedClock clock(test::pinnedNow());
    HistoryEntry entry{"invoice-1", LocalDateTime::fromTimePoint(test::pinnedNow() + milliseconds(123)), 12.5,
                       makeDocument({}, clock)};
    const std::string text = toJsonText(historyEntryToJson(entry));
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the document after it open.
    EXPECT_EQ(text.rfind(R"({"id":"invoice-1","savedAt":"2025-03-15T09:30:00.123","total":12.5,"data":{)", 0), 0u)
        << text;
    // 123 ms are 123000 microseconds, and 456 more make 123456: the fraction now needs six digits
    // where three were enough before.
    entry.savedAt.microsecond += 456;
    entry.total.reset();
    EXPECT_EQ(toJsonText(historyEntryToJson(entry))
                  .rfind(R"({"id":"invoice-1","savedAt":"2025-03-15T09:30:00.123456","total":null,"data":{)", 0),
              0u);

    const auto back = historyEntryFromJson(historyEntryToJson(entry), clock);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, entry);
}

TEST(HistoryEntry, ReadsTimestampsLeniently)
{
    const auto at = [](int y, int m, int d, int h, int min, int s, int micro = 0) {
        return LocalDateTime{{y, m, d}, h, min, s, micro};
    };
    // Auckland is 13 hours ahead in March (daylight time).
    const std::pair<const char *, std::optional<LocalDateTime>> cases[] = {
        {"2025-03-15T09:30:00.000", at(2025, 3, 15, 9, 30, 0)},
        {"2025-03-15 09:30", at(2025, 3, 15, 9, 30, 0)},
        {"2025-03-15", at(2025, 3, 15, 0, 0, 0)},
        {"2025-03-14T20:30:00Z", at(2025, 3, 15, 9, 30, 0)},
        {"2025-03-14T22:30:00+02:00", at(2025, 3, 15, 9, 30, 0)},
        {"2025-03-14T15:30:00-0500", at(2025, 3, 15, 9, 30, 0)},
        {"2025-03-14T20:30:00.5Z", at(2025, 3, 15, 9, 30, 0, 500000)},
        {"2025-03-14T20:30:00.1234567Z", at(2025, 3, 15, 9, 30, 0, 123456)},
        {"2025-03-15T24:00", at(2025, 3, 16, 0, 0, 0)},
        {"2025-03-15T23:59:60", at(2025, 3, 16, 0, 0, 0)},
        // Every year the stored form can write, far outside a nanosecond clock's.
        {"0001-01-01T00:00:00.000", at(1, 1, 1, 0, 0, 0)},
        {"1012-02-08T10:00:00.000", at(1012, 2, 8, 10, 0, 0)},
        {"9999-12-31T23:59:59.999999", at(9999, 12, 31, 23, 59, 59, 999999)},
        {"9999-12-31T23:00:00Z", at(9999, 12, 31, 23, 59, 59, 999999)},
        {"0001-01-01T00:00:00+14:00", at(1, 1, 1, 0, 0, 0)},
        {"2025-13-01", std::nullopt},
        {"yesterday", std::nullopt},
        {"2025-03-14T", std::nullopt},
        {"2025-03-14T20:30:00Zjunk", std::nullopt},
        {"", std::nullopt},
    };
    // Text with an offset is converted and text without one is taken as local: 22:30+02:00 is
    // 20:30 UTC, so 09:30 the next day. Digits beyond microseconds are cut, not rounded, and 24:00
    // or second 60 carries into the next day. A conversion that would leave the years 1 to 9999
    // stops at the nearest end of that range.
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseIsoTimestamp(text), expected) << text;
    // And they round-trip through the stored form.
    for (const char *text : {"0001-01-01T00:00:00.000", "1012-02-08T10:00:00.000", "1677-09-21T00:12:43.145224",
                             "2262-04-12T23:47:16.854776", "9999-12-31T23:59:59.999999"})
        EXPECT_EQ(localIsoTimestamp(*parseIsoTimestamp(text)), text);
}

TEST(HistoryEntry, SkipsWhatIsNotAnEntry)
{
    const FixedClock clock(test::pinnedNow());
    // Two of the five elements survive. A numeric id or a data value that is no object rules an
    // element out; a total of the wrong type or an empty id does not.
    const auto parsed = parseJsonText(
        R"([1, {"id": 5, "data": {}}, {"id": "a", "data": []}, {"id": "b", "data": {}, "total": "12"}, {"id":"", "data":{}, "savedAt": 7}])");
    std::vector<HistoryEntry> entries;
    for (const Json &element : *parsed) {
        if (auto entry = historyEntryFromJson(element, clock))
            entries.push_back(*entry);
    }
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "b");
    EXPECT_EQ(entries[0].total, std::nullopt);
    // Without a stored time the entry gets the clock's.
    EXPECT_EQ(entries[0].savedAt, LocalDateTime::fromTimePoint(test::pinnedNow()));
    EXPECT_EQ(entries[0].data, makeDocument({}, clock));
    EXPECT_EQ(entries[1].id, "");
}
