#include "workspace/HistoryEntry.h"
#include "WorkspaceTestSupport.h"
#include "core/DocumentJson.h"

#include <gtest/gtest.h>

using namespace fennick;
using namespace std::chrono;

TEST(HistoryEntry, StoredFormInLocalTime)
{
    const FixedClock clock(test::pinnedNow());
    HistoryEntry entry{"invoice-1", test::pinnedNow() + milliseconds(123), 12.5, makeDocument({}, clock)};
    const std::string text = toJsonText(historyEntryToJson(entry));
    EXPECT_EQ(text.rfind(R"({"id":"invoice-1","savedAt":"2025-03-15T09:30:00.123","total":12.5,"data":{)", 0), 0u)
        << text;
    entry.savedAt += microseconds(456);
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
    const auto utc = [](int y, unsigned m, unsigned d, int h, int min, int s) {
        return sys_days{year{y} / m / d} + hours{h} + minutes{min} + seconds{s};
    };
    // Auckland is 13 hours ahead in March (daylight time).
    const std::pair<const char *, std::optional<system_clock::time_point>> cases[] = {
        {"2025-03-15T09:30:00.000", utc(2025, 3, 14, 20, 30, 0)},
        {"2025-03-15 09:30", utc(2025, 3, 14, 20, 30, 0)},
        {"2025-03-15", utc(2025, 3, 14, 11, 0, 0)},
        {"2025-03-14T20:30:00Z", utc(2025, 3, 14, 20, 30, 0)},
        {"2025-03-14T22:30:00+02:00", utc(2025, 3, 14, 20, 30, 0)},
        {"2025-03-14T15:30:00-0500", utc(2025, 3, 14, 20, 30, 0)},
        {"2025-03-14T20:30:00.5Z", utc(2025, 3, 14, 20, 30, 0) + milliseconds(500)},
        {"2025-03-14T20:30:00.1234567Z", utc(2025, 3, 14, 20, 30, 0) + microseconds(123456)},
        {"2025-13-01", std::nullopt},
        {"yesterday", std::nullopt},
        {"2025-03-14T", std::nullopt},
        {"2025-03-14T20:30:00Zjunk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(parseIsoTimestamp(text), expected) << text;
}

TEST(HistoryEntry, SkipsWhatIsNotAnEntry)
{
    const FixedClock clock(test::pinnedNow());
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
    EXPECT_EQ(entries[0].savedAt, test::pinnedNow());
    EXPECT_EQ(entries[0].data, makeDocument({}, clock));
    EXPECT_EQ(entries[1].id, "");
}
