/*
 * Collects drawing operations in blocks and flows the blocks onto pages. A block records
 * operations relative to its own corner, mirroring each placement if asked; drawing it into
 * another block or placing it on a page shifts them by an offset. The flow keeps a cursor down the
 * current page and opens a new page when a block would reach into the footer's space. Finishing
 * comes last, since footers need the page count and the pages are then moved out.
 */
#include "PageLayout.h"

#include "ComposeError.h"

#include <algorithm>
#include <cstdio>

namespace fennick {

namespace {
// Slack in points for rounding in summed heights, so that a block filling the rest of a page
// exactly still fits.
constexpr double epsilon = 1e-6;
constexpr std::size_t pageOpsReserved = 256;

// Text is placed by its baseline, the other operations by their top edge. A grid's rectangles
// count from the grid's own corner, so moving that corner moves them all.
void translate(DrawOp &op, double dx, double dy)
{
    std::visit(
        [&](auto &o) {
            if constexpr (std::is_same_v<std::decay_t<decltype(o)>, DrawText>) {
                o.x += dx;
                o.baseline += dy;
            } else {
                o.x += dx;
                o.y += dy;
            }
        },
        op);
}
// Room for `more` operations, growing geometrically: blocks are drawn into
// their parents a few operations at a time, and most hold a dozen or more.
void makeRoom(std::vector<DrawOp> &ops, std::size_t more)
{
    // Reserving just what is needed would reallocate on nearly every small append. With 16
    // operations in a capacity of 16 and 3 more to come, this reserves 32, not 19.
    if (ops.capacity() < ops.size() + more)
        ops.reserve(std::max({ops.size() + more, 2 * ops.capacity(), std::size_t(16)}));
}

// Appends a block's drawing at an offset; a block drawn once gives its
// operations up rather than have them copied.
void appendMoved(std::vector<DrawOp> &ops, const Block &block, double dx, double dy)
{
    makeRoom(ops, block.ops.size());
    // Works on a copy of each operation, so the same block can be drawn again, as a table's header
    // is on every page.
    for (DrawOp op : block.ops) {
        translate(op, dx, dy);
        ops.push_back(std::move(op));
    }
}
void appendMoved(std::vector<DrawOp> &ops, Block &&block, double dx, double dy)
{
    makeRoom(ops, block.ops.size());
    for (DrawOp &op : block.ops) {
        translate(op, dx, dy);
        ops.push_back(std::move(op));
    }
    block.ops.clear();
}
} // namespace

void Block::draw(const Block &other, double dx, double dy)
{
    // In a block 500 wide, a child 100 wide at 20 from the right edge lands at 500 - 20 - 100 =
    // 380. Only the child's place is mirrored; its own operations keep their arrangement.
    if (mirrored)
        dx = width - dx - other.width;
    appendMoved(ops, other, dx, dy);
}

void Block::draw(Block &&other, double dx, double dy)
{
    if (mirrored)
        dx = width - dx - other.width;
    appendMoved(ops, std::move(other), dx, dy);
}

void Block::fill(double x, double y, double w, double h, RgbColor color, double radius)
{
    if (mirrored)
        x = width - x - w;
    ops.push_back(FillRect{x, y, w, h, color, radius});
}

void Block::image(int index, double x, double y, double w, double h)
{
    if (mirrored)
        x = width - x - w;
    ops.push_back(DrawImage{index, x, y, w, h});
}

void Block::text(const TextBox &box, double x, double y, double columnWidth, Align align)
{
    // The column moves to the other side and left and right swap; centred lines stay centred
    // within it.
    if (mirrored) {
        x = width - x - columnWidth;
        align = align == Align::left ? Align::right : align == Align::right ? Align::left : align;
    }
    makeRoom(ops, box.segments.size());
    double baseline = y + box.ascent;
    for (const TextLine &line : box.lines) {
        double lineX = x;
        if (align == Align::right)
            lineX = x + columnWidth - line.width;
        else if (align == Align::centre)
            lineX = x + (columnWidth - line.width) / 2;
        // Tells the first segment drawn on a line from those that continue it. Empty segments are
        // skipped before it is set, so they cannot take the first one's place.
        bool drawn = false;
        for (const TextSegment &segment : box.segmentsOf(line)) {
            if (segment.end <= segment.begin)
                continue;
            TextStyle style = box.style;
            // Cursive letters join, and spacing would pull them apart. The style is a copy, so the
            // box's other segments keep theirs.
            if (segment.cursive)
                style.letterSpacing = 0;
            ops.push_back(DrawText{style, segment, lineX + segment.x, baseline, drawn});
            drawn = true;
        }
        baseline += box.lineAdvance();
    }
}

double PageGeometry::contentWidth() const
{
    // The left margin is used on both sides.
    return width - 2 * marginLeft;
}
double PageGeometry::contentHeight() const
{
    return height - marginTop - marginBottom;
}

PageFlow::PageFlow(PageGeometry geometry, double footerHeight)
    : m_geometry(geometry), m_bodyHeight(geometry.contentHeight() - footerHeight)
{
    // The other methods draw on the last page, so one has to exist from the start.
    newPage();
}

void PageFlow::background(const Block &block, double x, double y)
{
    auto &ops = m_pages.back().ops;
    std::vector<DrawOp> drawn;
    for (DrawOp op : block.ops) {
        translate(op, x, y);
        drawn.push_back(std::move(op));
    }
    // Goes in front of what the page already holds, so a later background lies beneath an earlier
    // one.
    ops.insert(ops.begin(), drawn.begin(), drawn.end());
}

void PageFlow::addAtPageBottom(const Block &block)
{
    // Measured from the page's edge, not the content area, which is why the top margin is added to
    // the cursor for the comparison. On a page 842 high, a block of 100 starts at 742 and needs
    // the content to end by there.
    const double top = m_geometry.height - block.height;
    if (m_geometry.marginTop + m_cursor > top + epsilon)
        newPage();
    appendMoved(m_pages.back().ops, block, 0, top);
    // Marks the page as full, so the next block of any real height starts a new one.
    m_cursor = m_bodyHeight;
}

bool PageFlow::fits(double height) const
{
    return m_cursor + height <= m_bodyHeight + epsilon;
}

void PageFlow::newPage()
{
    // A page draws a hundred operations or more: grown from sixteen, it
    // moved each of them three times over.
    m_pages.emplace_back().ops.reserve(pageOpsReserved);
    // The cursor counts from the top margin, not from the page's edge.
    m_cursor = 0;
}

void PageFlow::checkPlaceable(const Block &block) const
{
    // A block this tall would not fit on an empty page either, so breaking the page could not
    // help.
    if (block.height > m_bodyHeight + epsilon) {
        char message[160];
        std::snprintf(message, sizeof message,
                      "a block of %.2f pt is taller than the %.2f pt available on a page above the footer",
                      block.height, m_bodyHeight);
        throw ComposeError(message, ComposeError::Reason::pageOverflow);
    }
}

void PageFlow::place(const Block &block)
{
    appendMoved(m_pages.back().ops, block, m_geometry.marginLeft, m_geometry.marginTop + m_cursor);
    m_cursor += block.height;
}

void PageFlow::place(Block &&block)
{
    const double height = block.height;
    appendMoved(m_pages.back().ops, std::move(block), m_geometry.marginLeft, m_geometry.marginTop + m_cursor);
    m_cursor += height;
}

void PageFlow::add(Block block)
{
    checkPlaceable(block);
    // At the top of a page there is nothing to gain from a break, which would only leave a blank
    // page behind.
    if (!fits(block.height) && m_cursor > 0)
        newPage();
    place(std::move(block));
}

void PageFlow::addTable(const Block &header, std::vector<Block> rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Carries only a height. Every row is checked together with the header, since any of them
        // may have to open a page: with 700 available, a header of 20 and a row of 690 are
        // refused. Without rows the header is not drawn at all.
        Block headed;
        headed.height = header.height + rows[i].height;
        checkPlaceable(headed);
        if (i == 0) {
            // The header never stays alone at the foot of a page.
            if (!fits(headed.height) && m_cursor > 0)
                newPage();
            place(header);
        } else if (!fits(rows[i].height)) {
            // A later row needs room only for itself on the current page; the header's height
            // counts again after a break.
            newPage();
            place(header);
        }
        place(std::move(rows[i]));
    }
}

std::vector<Page> PageFlow::finish(const std::function<Block(int, int)> &footer)
{
    // Footers go onto existing pages and add none, so the count passed to each stays right.
    const int count = static_cast<int>(m_pages.size());
    for (int i = 0; i < count; ++i) {
        Block block = footer(i + 1, count);
        const double y = m_geometry.marginTop + m_geometry.contentHeight() - block.height;
        appendMoved(m_pages[i].ops, std::move(block), m_geometry.marginLeft, y);
    }
    // Leaves the flow without pages, so nothing can be added to it afterwards.
    return std::move(m_pages);
}

} // namespace fennick
