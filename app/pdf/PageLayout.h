#pragma once

#include "QrCode.h"
#include "TextLayout.h"

#include <functional>
#include <variant>
#include <vector>

namespace fennick {

// What a page shows, in points from the page's top-left corner, top down.
struct FillRect
{
    double x = 0, y = 0, width = 0, height = 0;
    RgbColor color;
    double cornerRadius = 0;
};
// A glyph range in one face, its left end at x on the baseline.
struct DrawText
{
    TextStyle style;
    TextSegment segment;
    double x = 0;
    double baseline = 0;
    // A later segment of the line the text before it began (a word of a
    // right-to-left run, the digits beside an amount's currency code).
    bool continuesLine = false;
};
struct DrawImage
{
    int image = 0; // index into the composition's images
    double x = 0, y = 0, width = 0, height = 0;
};
// Rectangles on a grid of `unit`-point squares whose top-left corner is at
// (x, y), filled in one colour as one path: neighbours meet without the
// hairline seams that separately filled shapes show, and the page stays small.
struct FillGrid
{
    double x = 0, y = 0;
    double unit = 1;
    std::vector<GridRect> rects;
    RgbColor color;
};
using DrawOp = std::variant<FillRect, DrawText, DrawImage, FillGrid>;

// Something placed in the flow: a height and what it draws, relative to its
// own top-left corner.
struct Block
{
    double width = 0;
    double height = 0;
    std::vector<DrawOp> ops;
    // A right-to-left page: every placement below is mirrored within the
    // block's width (x counts from the right edge, left and right alignment
    // swap), so one layout serves both directions. Set width first.
    bool mirrored = false;

    // Adds another block's drawing at an offset; grows nothing.
    void draw(const Block &other, double dx, double dy);
    void draw(Block &&other, double dx, double dy);
    void fill(double x, double y, double width, double height, RgbColor color, double radius = 0);
    void image(int index, double x, double y, double width, double height);
    // Draws a text box with its lines aligned in a column of the given width.
    enum class Align
    {
        left,
        centre,
        right
    };
    void text(const TextBox &box, double x, double y, double columnWidth, Align align = Align::left);
};

struct Page
{
    std::vector<DrawOp> ops;
};

struct PageGeometry
{
    double width = 0;
    double height = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginBottom = 0;
    double contentWidth() const;
    double contentHeight() const;
};

// Lays blocks out from the top of the first page's content area downwards,
// starting a new page when the next block does not fit above the footer.
class PageFlow
{
public:
    PageFlow(PageGeometry geometry, double footerHeight);

    // Drawn beneath everything on the current page, ignoring the margins.
    void background(const Block &block, double x, double y);
    // Never split: moves whole to the next page when it does not fit.
    // Throws ComposeError when it is taller than an empty page allows.
    void add(Block block);
    // Places the block against the bottom edge of the page, on the current
    // page when the content so far leaves room above it, else on a new one.
    // Nothing flows after it on that page.
    void addAtPageBottom(const Block &block);
    // Split between rows; the header row repeats at the top of every page.
    void addTable(const Block &header, std::vector<Block> rows);

    // Draws each page's footer, now that the page count is known, and hands
    // the pages over. footer(pageNumber, pageCount) is placed at the bottom
    // of the content area.
    std::vector<Page> finish(const std::function<Block(int, int)> &footer);

    double available() const { return m_bodyHeight; }
    // Whether a block of that height fits below what the page holds so far.
    bool fitsOnThisPage(double height) const { return fits(height); }

private:
    void place(const Block &block);
    void place(Block &&block);
    void newPage();
    bool fits(double height) const;
    void checkPlaceable(const Block &block) const;

    PageGeometry m_geometry;
    double m_bodyHeight;
    std::vector<Page> m_pages;
    double m_cursor = 0;
};

} // namespace fennick
