/*
 * Stacks plain boxes of known height on a small page and checks where each one lands. A box is a
 * single fill, so its height goes in through add, addTable or background, and its position comes
 * back as the y of a FillRect once finish has returned the pages. Footers are made in finish,
 * through a callback given the page number and the page count.
 */
#include "pdf/ComposeError.h"
#include "pdf/PageLayout.h"

#include <gtest/gtest.h>

using namespace fennick;

namespace {
// A page with a body of exactly 100 pt above a 20 pt footer.
constexpr PageGeometry geometry{200, 160, 10, 20, 20};
// The page is 160 pt high: less 20 pt at the top, 20 pt at the bottom and this footer, 100 pt are
// left.
constexpr double footerHeight = 20;

// The fill starts at the block's own top, so on a finished page its y is the block's position.
Block box(double height, RgbColor marker = {})
{
    Block block;
    block.height = height;
    block.fill(0, 0, 10, height, marker);
    return block;
}

// Follows drawing order, so the footer comes last. std::get throws on any other kind of operation,
// which is fine here because box makes only fills.
std::vector<double> tops(const Page &page)
{
    std::vector<double> y;
    for (const DrawOp &op : page.ops)
        y.push_back(std::get<FillRect>(op).y);
    return y;
}
} // namespace

TEST(PageFlow, BlocksMoveWholeAndTooTallOnesFail)
{
    PageFlow flow(geometry, footerHeight);
    ASSERT_DOUBLE_EQ(flow.available(), 100);
    flow.add(box(60));
    flow.add(box(40)); // exactly fills the body
    flow.add(box(30)); // next page
    const auto pages = flow.finish([](int, int) { return box(5); });
    ASSERT_EQ(pages.size(), 2u);
    // The body starts at 20 and the second box at 20 + 60 = 80. The 5 pt footer ends on the bottom
    // margin at 140, hence 135.
    EXPECT_EQ(tops(pages[0]), (std::vector<double>{20, 80, 135})); // two blocks, then the footer at the bottom
    EXPECT_EQ(tops(pages[1]), (std::vector<double>{20, 135}));

    PageFlow tall(geometry, footerHeight);
    try {
        tall.add(box(100.5));
        FAIL() << "a block taller than the body was placed";
    } catch (const ComposeError &e) {
        EXPECT_NE(std::string(e.what()).find("100.50 pt"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("100.00 pt"), std::string::npos) << e.what();
    }
}

TEST(PageFlow, TablesSplitBetweenRowsAndRepeatTheirHeader)
{
    const RgbColor header{1, 0, 0, 1};
    PageFlow flow(geometry, footerHeight);
    flow.add(box(70));
    // The header and the first row do not fit under the first block: both move.
    flow.addTable(box(10, header), {box(25), box(25), box(25), box(25)});
    std::vector<int> footers;
    const auto pages = flow.finish([&](int page, int count) {
        // Packs both arguments into one number: 13 is page 1 of 3. The total is already right for
        // the first footer, so the pages must be laid out before any footer is made.
        footers.push_back(page * 10 + count);
        return box(5);
    });
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(footers, (std::vector<int>{13, 23, 33}));
    const auto headerCount = [&](const Page &page) {
        int n = 0;
        for (const DrawOp &op : page.ops)
            n += std::get<FillRect>(op).color == header;
        return n;
    };
    EXPECT_EQ(headerCount(pages[0]), 0);
    EXPECT_EQ(headerCount(pages[1]), 1);
    EXPECT_EQ(headerCount(pages[2]), 1);
    // Page 2 takes the header at 20 and rows at 30, 55 and 80. That uses 85 of 100 pt, too much
    // for a fourth row, which goes to page 3 under a repeated header.
    EXPECT_EQ(tops(pages[1]), (std::vector<double>{20, 30, 55, 80, 135}));
    EXPECT_EQ(tops(pages[2]), (std::vector<double>{20, 30, 135}));

    PageFlow tall(geometry, footerHeight);
    // Each box fits a page alone, but a header may not be parted from its first row, and 10 + 95
    // exceeds 100.
    EXPECT_THROW(tall.addTable(box(10), {box(95)}), ComposeError);
}

TEST(PageFlow, BackgroundIsDrawnBeneathAndIgnoresTheMargins)
{
    PageFlow flow(geometry, footerHeight);
    flow.add(box(10));
    // Added after the box, yet expected first among the operations: whatever is drawn later covers
    // it.
    flow.background(box(7), 0, 0);
    const auto pages = flow.finish([](int, int) { return box(5); });
    const auto &bar = std::get<FillRect>(pages[0].ops.front());
    EXPECT_EQ(bar.x, 0);
    EXPECT_EQ(bar.y, 0);
    EXPECT_EQ(bar.height, 7);
}
