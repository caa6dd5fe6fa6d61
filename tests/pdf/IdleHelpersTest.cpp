#include "pdf/IdleHelpers.h"
#include "PdfTestSupport.h"
#include "TestClock.h"
#include "core/DocumentJson.h"
#include "core/FixedClock.h"
#include "core/SampleDocument.h"
#include "pdf/PdfComposer.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace fennick;

namespace {
InvoiceDocument manyRows(const Clock &clock)
{
    InvoiceDocument doc = sampleDocument(clock);
    doc.items.clear();
    for (int i = 1; i <= 50; ++i)
        doc.items.push_back({"Phase " + std::to_string(i) + " \u00e9t\u00e9", double(i % 7 + 1), 85.5 * i});
    return normalisedCopy(doc, clock);
}
} // namespace

// Font programs made by helper threads while the pages are written: the
// bytes must not depend on which thread made what, nor on how many
// compositions run at once.
TEST(IdleHelpers, ColdCompositionsGiveTheSameBytesWithAndWithoutHelpers)
{
    const FixedClock clock(test::pinnedNow());
    const InvoiceDocument doc = manyRows(clock);

    IdleHelpers::setEnabled(false);
    clearCompositionCaches();
    const std::string alone = compose(doc, test::testFonts(), clock);
    IdleHelpers::setEnabled(true);

    clearCompositionCaches();
    EXPECT_EQ(compose(doc, test::testFonts(), clock), alone);

    // More compositions at once than there are helpers, every one cold.
    clearCompositionCaches();
    std::vector<std::future<std::string>> runs;
    for (int i = 0; i < 8; ++i)
        runs.push_back(std::async(std::launch::async, [&] { return compose(doc, test::testFonts(), clock); }));
    for (auto &run : runs)
        EXPECT_EQ(run.get(), alone);
}

TEST(IdleHelpers, SharedWorkRunsOnceAndPassesOnWhatItThrew)
{
    std::atomic<int> runs{0};
    std::vector<SharedWork<int>> values;
    for (int i = 0; i < 20; ++i)
        values.emplace_back([&runs, i] {
            ++runs;
            return i * i;
        });
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(values[std::size_t(i)].get(), i * i);
        EXPECT_EQ(values[std::size_t(i)].get(), i * i); // asked again: not run again
    }
    EXPECT_EQ(runs.load(), 20);

    SharedWork<int> failing([]() -> int { throw std::runtime_error("font subset cannot be made"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
}
