/*
 * Draws a received invoice as A4 pages and writes them as a PDF. The entry point at the end builds
 * one layout object, which makes blocks for the parts of the invoice, hands them to a PageFlow in
 * reading order and gets back pages for PdfWriter. Amounts are shown as the file states them,
 * without recalculation. Names, references and notes pass through a cut that draws on one budget
 * for the whole document, so the order in which blocks are built decides which text is shortened
 * first. Text is stacked by a running y, from which a block's height is set at the end.
 */
#include "ReceivedInvoicePage.h"

#include "FontFallback.h"
#include "PageLayout.h"
#include "PdfWriter.h"
#include "core/LocaleFormat.h"
#include "core/StreamSafeText.h"
#include "core/UnicodeText.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <stdexcept>

namespace fennick {

namespace {
// Splits 0xRRGGBB into fractions of 255, with full opacity. 0x2F5D73 has the bytes 47, 93 and 115,
// so it becomes about 0.18, 0.36 and 0.45.
constexpr RgbColor rgb(unsigned hex)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, 1.0};
}
constexpr RgbColor ink = rgb(0x1E2B33);
constexpr RgbColor muted = rgb(0x66737F);
constexpr RgbColor faint = rgb(0x8A96A7);
constexpr RgbColor rule = rgb(0xE1E6EC);
constexpr RgbColor accent = rgb(0x2F5D73);
constexpr RgbColor cleanFill = rgb(0xEAF6EE);
constexpr RgbColor cleanInk = rgb(0x1D6B3A);
constexpr RgbColor faultFill = rgb(0xFDF1E3);
constexpr RgbColor faultInk = rgb(0x8A4B08);
// As a width it means that the text is not wrapped.
constexpr double unbounded = std::numeric_limits<double>::max();
// The most of one text a block sets: about forty lines in the narrowest
// column, well within a page. Longer notes are set in pieces of this size.
constexpr std::size_t maxFieldText = 1500;

// The time in UTC as a PDF date, marked by the closing Z. With a four-digit year it takes 17
// characters: two for the prefix, fourteen digits and the Z, well within the buffer.
std::string pdfDate(std::chrono::system_clock::time_point at)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
#ifdef _WIN32
    // The Windows function takes the result first and the time second, the reverse of gmtime_r.
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[32];
    std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
    return text;
}

// Empty parts leave no separator behind: an empty postcode and a city joined by a blank give just
// the city. Callers rely on this and pass optional values without testing them first.
std::string joined(const std::vector<std::string> &parts, std::string_view separator)
{
    std::string text;
    for (const std::string &part : parts) {
        if (part.empty())
            continue;
        if (!text.empty())
            text += separator;
        text += part;
    }
    return text;
}

// Lays out one invoice, once. It keeps references to the file and the texts, so both must outlive
// it, and the file must hold an invoice because the constructor dereferences it. The text budget
// is not refilled, so a second layOut would start with whatever the first had left.
class ReceivedLayout
{
public:
    ReceivedLayout(const ReceivedFile &file, const FontSet &fonts, const ReceivedTexts &texts)
        : m_file(file), m_in(*file.invoice), m_texts(texts),
          m_format(texts.localeTag()), m_geometry{a4Width, a4Height, 46, 46, 56}, m_width(m_geometry.contentWidth())
    {
        // The weight's enum value is the index into m_faces, here and in text and oneLine, so
        // these four weights must have values from 0 to 3.
        for (FontWeight weight : {FontWeight::regular, FontWeight::semiBold, FontWeight::bold, FontWeight::extraBold})
            m_faces[static_cast<int>(weight)] = FontFace::forBytes(fonts.bytes(weight));
        // Without a folder m_fallback stays null, and the text functions receive a null pointer
        // for it.
        if (!fonts.fallbackFolder.empty())
            m_fallback = FontFallback::forFolder(fonts.fallbackFolder);
    }

    // Builds the blocks from top to bottom. Since each one spends from the text budget as it is
    // built, moving a block also changes which texts are cut when a file is very long.
    std::vector<Page> layOut()
    {
        // The number is cut once here and the line reused for all pages, so the footer costs the
        // budget the same however many pages there are.
        const std::string footerLine = tr("Received e-invoice") + "   \u00b7   " + cut(m_in.number);
        // The flow needs the footer's height before the number of pages is known, so a footer with
        // two-digit numbers is measured in its place.
        const double footerHeight = footer(footerLine, 99, 99).height;
        PageFlow flow(m_geometry, footerHeight);
        // The accent bar spans the whole page, margins included, so it takes the page's width
        // instead of starting from block(), which is only as wide as the content.
        Block bar;
        bar.width = m_geometry.width;
        bar.mirrored = m_texts.rightToLeft();
        bar.fill(0, 0, m_geometry.width, 5, accent);
        flow.background(bar, 0, 0);
        flow.add(header());
        flow.add(checkResult());
        flow.add(parties());
        // A height of 0 is how otherParties says that the file names none of them.
        if (Block more = otherParties(); more.height > 0)
            flow.add(std::move(more));
        std::vector<Block> rows;
        // Rows beyond the limit are never laid out; the paragraph after the table gives their
        // number. With a limit of 100 and 130 lines, 100 rows are followed by a note about 30
        // more.
        const std::size_t shown = std::min(m_in.lines.size(), maxReceivedPageLines);
        for (std::size_t i = 0; i < shown; ++i)
            rows.push_back(lineRow(m_in.lines[i]));
        flow.addTable(lineHeader(), std::move(rows));
        if (shown < m_in.lines.size())
            flow.add(paragraph(tr("{count} more lines are not shown.",
                                  {{"count", m_format.number(double(m_in.lines.size() - shown))}}),
                               muted));
        if (!m_in.allowancesCharges.empty())
            flow.add(allowancesAndCharges());
        flow.add(taxAndTotals());
        flow.add(payment());
        // Adds its own blocks to the flow, because one long note may need several of them.
        notes(flow);
        if (!m_in.attachments.empty() || !m_file.attachments.empty())
            flow.add(attachments());
        // The real footers are made here, when the flow knows the page and the count.
        return flow.finish([&](int page, int count) { return footer(footerLine, page, count); });
    }

private:
    std::string tr(std::string_view english) const { return m_texts.tr(english); }
    std::string tr(std::string_view english,
                   std::initializer_list<std::pair<std::string_view, std::string>> values) const
    {
        return m_texts.tr(english, values);
    }
    // Text from the file, stream-safe and within what is left of the budget,
    // and no longer than one block can hold on a page.
    std::string cut(std::string_view text) const
    {
        // With the budget spent, a text shrinks to a bare ellipsis, which shows that something was
        // there. An empty text stays empty, so that rows and joined still leave it out.
        if (m_budget == 0)
            return text.empty() ? std::string() : "\u2026";
        // The slice is taken by bytes, before streamSafe runs, so the work is bounded by
        // maxFieldText however long the text is. It may end inside a character.
        std::string safe = streamSafe(text.substr(0, std::min({text.size(), m_budget, maxFieldText})));
        if (safe.size() < text.size()) {
            // Back to a character boundary before the ellipsis.
            while (!safe.empty() && (static_cast<unsigned char>(safe.back()) & 0xC0) == 0x80)
                safe.pop_back();
            // The loop has removed the trailing continuation bytes, and this removes their lead
            // byte. A slice ending in C3 alone and one ending in C3 A9 both lose that character,
            // whole or not; a slice ending in an ASCII letter loses nothing.
            if (!safe.empty() && static_cast<unsigned char>(safe.back()) >= 0xC0)
                safe.pop_back();
            safe += "\u2026";
        }
        // Charges the full length of the text, not the part shown: with 2000 bytes left, a text of
        // 5000 shows at most 1500 and leaves 0. The min keeps the unsigned subtraction from
        // wrapping round.
        m_budget -= std::min(m_budget, text.size());
        return safe;
    }
    // An amount the file does not state becomes an empty string, which joined drops; a stated zero
    // is still formatted.
    std::string money(const std::optional<Decimal> &amount) const
    {
        return amount ? receivedAmount(m_format, m_in.currency, *amount) : std::string();
    }
    // A date that the formatter returns as empty is shown as the file wrote it. It is then free
    // text like any other, hence the cut.
    std::string date(const std::string &iso) const
    {
        if (iso.empty())
            return {};
        const std::string shown = m_format.date(iso);
        return shown.empty() ? cut(iso) : shown;
    }
    std::string rate(const std::optional<Decimal> &value) const
    {
        return value ? m_format.rate(value->toDouble()) + "%" : std::string();
    }
    std::string quantity(const std::optional<Decimal> &value) const
    {
        return value ? m_format.number(value->toDouble()) : std::string();
    }

    // Sets wrapped text. The weight chooses the face and also goes into the style, so the two
    // always agree.
    TextBox text(FontWeight weight, double size, RgbColor color, std::string_view value, double width,
                 double spacing = 0, double lineHeight = 1.4) const
    {
        return layoutText(m_faces[static_cast<int>(weight)], TextStyle{weight, size, color, spacing, lineHeight}, value,
                          width, m_fallback.get());
    }
    TextBox oneLine(FontWeight weight, double size, RgbColor color, std::string_view value, double width) const
    {
        return layoutOneLine(m_faces[static_cast<int>(weight)], TextStyle{weight, size, color, 0, 1.4}, value, width,
                             std::min(size, 4.5), m_fallback.get());
    }
    TextBox label(std::string_view value, double width = unbounded) const
    {
        return text(FontWeight::extraBold, 6.5, faint, value, width, 1.1);
    }
    // The common start of the content blocks: full content width, and mirrored for right-to-left
    // languages. Code that places text uses left-to-right coordinates throughout and swaps no
    // sides itself, so a block made without this flag would stay unmirrored.
    Block block() const
    {
        Block b;
        b.width = m_width;
        b.mirrored = m_texts.rightToLeft();
        return b;
    }
    // Places a box at y and moves y below it and the gap. It leaves b.height alone, so whoever
    // stacks must set the height afterwards.
    static void stack(Block &b, const TextBox &box, double x, double &y, double width, double gap = 0)
    {
        b.text(box, x, y, width);
        y += box.height + gap;
    }

    // One muted or coloured text with 8 above and 8 below, hence the 16 added to the height.
    Block paragraph(const std::string &value, RgbColor color) const
    {
        Block b = block();
        const TextBox box = text(FontWeight::regular, 8, color, value, m_width);
        b.text(box, 0, 8, m_width);
        b.height = box.height + 16;
        return b;
    }

    // Two columns that grow independently: title, number and format on the left, dates and
    // references on the right. The taller one decides the block's height.
    Block header() const
    {
        Block b = block();
        double y = 0;
        const TextBox title = label(m_in.isCreditNote() ? tr("RECEIVED CREDIT NOTE") : tr("RECEIVED INVOICE"));
        stack(b, title, 0, y, m_width, 6);
        const double numberWidth = m_width * 0.55;
        const TextBox number = oneLine(FontWeight::bold, 20, ink, cut(m_in.number), numberWidth);
        stack(b, number, 0, y, numberWidth, 4);
        const std::string syntax = m_in.syntax == ReceivedInvoice::Syntax::cii ? "CII" : "UBL";
        // An XML file shows just its syntax; for a PDF the name of the attachment that was read is
        // given too.
        const std::string from =
            m_file.source == ReceivedFile::Source::pdf
                ? tr("{syntax} in a PDF ({name})", {{"syntax", syntax}, {"name", cut(m_file.xmlName)}})
                : syntax;
        stack(b, text(FontWeight::regular, 7, faint, joined({from, cut(m_in.customization)}, " \u00b7 "), numberWidth),
              0, y, numberWidth);

        // The dates and references on the right.
        const double columnWidth = 210;
        const double x = m_width - columnWidth;
        double ry = 0;
        // Adds a name and value pair and moves ry down; an empty value takes no space. The value
        // is set first, in at most 60% of the 210, which is 126, and the name gets what is left:
        // beside a value 60 wide it has 210 - 60 - 8 = 142.
        const auto row = [&](const std::string &name, const std::string &value) {
            if (value.empty())
                return;
            const TextBox valueBox = text(FontWeight::semiBold, 8, ink, value, columnWidth * 0.6);
            const TextBox nameBox = text(FontWeight::regular, 8, muted, name, columnWidth - valueBox.width - 8);
            const double height = std::max(nameBox.height, valueBox.height);
            b.text(nameBox, x, ry, columnWidth - valueBox.width - 8);
            b.text(valueBox, x + columnWidth - valueBox.width, ry, valueBox.width, Block::Align::right);
            ry += height + 5;
        };
        row(tr("Issue date"), date(m_in.issueDate));
        row(tr("Due date"), date(m_in.dueDate));
        row(tr("Date of supply"), date(m_in.deliveryDate));
        // One end is enough for the row; the missing one leaves its side of the dash blank.
        if (!m_in.periodStart.empty() || !m_in.periodEnd.empty())
            row(tr("Service period"), date(m_in.periodStart) + " \u2013 " + date(m_in.periodEnd));
        row(tr("Tax point date"), date(m_in.taxPointDate));
        row(tr("Buyer reference"), cut(m_in.buyerReference));
        row(tr("Order"), cut(m_in.orderReference));
        row(tr("Sales order"), cut(m_in.salesOrderReference));
        row(tr("Contract"), cut(m_in.contractReference));
        row(tr("Project"), cut(m_in.projectReference));
        row(tr("Tender or lot"), cut(m_in.tenderReference));
        row(tr("Object"), cut(m_in.objectReference));
        row(tr("Despatch advice"), cut(m_in.despatchAdvice));
        row(tr("Receiving advice"), cut(m_in.receivingAdvice));
        row(tr("Accounting reference"), cut(m_in.accountingReference));
        // Each preceding invoice gets a row of its own under the same name.
        for (const ReceivedPrecedingInvoice &preceding : m_in.precedingInvoices)
            row(tr("Preceding invoice"), joined({cut(preceding.number), date(preceding.date)}, ", "));
        row(tr("Currency"), cut(m_in.currency));
        b.height = std::max(y, ry) + 18;
        return b;
    }

    Block checkResult() const
    {
        // BR-CO-17 and a category's own rule say the same of one group: once.
        std::vector<std::string> sentences;
        // Duplicates are found by the finished sentence, not by the finding, so two rules that
        // read the same to the user count as one, also in the number given in the heading.
        for (const CheckFinding &finding : m_file.findings) {
            std::string sentence = m_texts.finding(finding, m_format, m_in.currency);
            if (std::find(sentences.begin(), sentences.end(), sentence) == sentences.end())
                sentences.push_back(std::move(sentence));
        }
        Block b = block();
        const bool clean = sentences.empty();
        const double pad = 10;
        const double inner = m_width - 2 * pad;
        double y = pad;
        // The text goes into a block of its own because the coloured background must be drawn
        // first, beneath it, while its height is known only after all the lines are stacked.
        Block content = block();
        const TextBox heading = text(FontWeight::bold, 9, clean ? cleanInk : faultInk,
                                     clean ? tr("The check found no errors: the totals and the tax add up.")
                                           : tr("The check found {count} problems. Nothing was corrected:",
                                                {{"count", m_format.number(double(sentences.size()))}}),
                                     inner);
        stack(content, heading, pad, y, inner, 4);
        // As many as leave room on the page for the block; a hostile file
        // may have thousands.
        const std::size_t shown = std::min<std::size_t>(sentences.size(), 30);
        for (std::size_t i = 0; i < shown; ++i) {
            // A sentence may quote text from the file, so it is cut like the rest.
            const TextBox line = text(FontWeight::regular, 8, faultInk, "\u2022 " + cut(sentences[i]), inner);
            stack(content, line, pad, y, inner, 2);
        }
        if (shown < sentences.size()) {
            const TextBox more = text(
                FontWeight::regular, 8, faultInk,
                tr("\u2026 and {count} more.", {{"count", m_format.number(double(sentences.size() - shown))}}), inner);
            stack(content, more, pad, y, inner, 2);
        }
        // The last stacked text left a gap of 4 after the heading or 2 after a sentence; taking it
        // off makes the bottom padding equal to the top. A clean heading 13 high gives 10 + 13 +
        // 4, then + 10 - 4, which is 33: the text with 10 on both sides.
        y += pad - (clean ? 4 : 2);
        b.fill(0, 0, m_width, y, clean ? cleanFill : faultFill, 6);
        b.draw(std::move(content), 0, 0);
        b.height = y + 18;
        return b;
    }

    // Name, address, identifiers and contact of one party, as a column.
    double party(Block &b, const std::string &heading, const ReceivedParty &p, double x, double width) const
    {
        // Starts at the top of the block whatever else is in it, and returns the bottom of the
        // column instead of setting the height. Several parties share one block, and their caller
        // takes the tallest.
        double y = 0;
        stack(b, label(heading, width), x, y, width, 6);
        stack(b, text(FontWeight::bold, 10.5, ink, cut(p.name), width), x, y, width, 3);
        std::vector<std::string> lines;
        if (!p.tradingName.empty())
            lines.push_back(cut(p.tradingName));
        for (const std::string &line : p.address.lines)
            lines.push_back(cut(line));
        // This line and the next may come out empty; joining the lines below drops them, so no
        // blank line shows.
        lines.push_back(joined({cut(p.address.postcode), cut(p.address.city)}, " "));
        lines.push_back(joined({cut(p.address.subdivision), cut(p.address.country)}, ", "));
        stack(b, text(FontWeight::regular, 8, muted, joined(lines, "\n"), width, 0, 1.5), x, y, width, 4);
        std::vector<std::string> ids;
        if (!p.vatId.empty())
            ids.push_back(tr("VAT ID {id}", {{"id", cut(p.vatId)}}));
        if (!p.taxRegistration.empty())
            ids.push_back(tr("Tax number {id}", {{"id", cut(p.taxRegistration)}}));
        if (!p.legalId.empty())
            ids.push_back(tr("Reg. no. {id}", {{"id", cut(p.legalId)}}));
        for (const std::string &id : p.identifiers)
            ids.push_back(tr("ID {id}", {{"id", cut(id)}}));
        // The scheme follows in square brackets when the file gives one.
        if (!p.electronicAddress.empty())
            ids.push_back(tr("Electronic address {id}",
                             {{"id", cut(p.electronicAddress) +
                                         (p.electronicScheme.empty() ? "" : " [" + cut(p.electronicScheme) + "]")}}));
        if (!p.legalInformation.empty())
            ids.push_back(cut(p.legalInformation));
        // Name, phone and email share one line, which is left out when all three are empty.
        const std::string contact = joined({cut(p.contactName), cut(p.contactPhone), cut(p.contactEmail)}, "   ");
        if (!contact.empty())
            ids.push_back(tr("Contact: {contact}", {{"contact", contact}}));
        if (!ids.empty())
            stack(b, text(FontWeight::regular, 7.5, muted, joined(ids, "\n"), width, 0, 1.5), x, y, width);
        return y;
    }

    Block parties() const
    {
        // Two equal columns with 30 between them, starting at the same height; the longer party
        // decides the height and 20 is added below.
        Block b = block();
        const double gap = 30;
        const double width = (m_width - gap) / 2;
        const double left = party(b, tr("SUPPLIER"), m_in.seller, 0, width);
        const double right = party(b, tr("BUYER"), m_in.buyer, width + gap, width);
        b.height = std::max(left, right) + 20;
        return b;
    }

    // The payee, the seller's tax representative and where it was delivered,
    // when the file names them.
    Block otherParties() const
    {
        Block b = block();
        const double gap = 20;
        // Always a third of the width, even when fewer parties are present. Those that are present
        // fill the columns from the left, because x moves on only after a party has been drawn.
        const double width = (m_width - 2 * gap) / 3;
        double x = 0;
        double height = 0;
        if (m_in.payee.stated) {
            height = std::max(height, party(b, tr("PAYEE"), m_in.payee, x, width));
            x += width + gap;
        }
        if (m_in.taxRepresentative.stated) {
            height = std::max(height, party(b, tr("TAX REPRESENTATIVE"), m_in.taxRepresentative, x, width));
            x += width + gap;
        }
        // An address counts as given here by its country.
        if (!m_in.deliveryName.empty() || !m_in.deliveryLocation.empty() || !m_in.deliveryAddress.country.empty()) {
            // The delivery is put into the form of a party so that party can draw it; its location
            // identifier then appears as an ordinary ID line.
            ReceivedParty delivery;
            delivery.name = m_in.deliveryName;
            delivery.address = m_in.deliveryAddress;
            if (!m_in.deliveryLocation.empty())
                delivery.identifiers.push_back(m_in.deliveryLocation);
            height = std::max(height, party(b, tr("DELIVERED TO"), delivery, x, width));
        }
        // No party leaves the height at 0, without the 20 below, and layOut then skips the block.
        b.height = height > 0 ? height + 20 : 0;
        return b;
    }

    struct Column
    {
        double x;
        double width;
        Block::Align align;
    };
    // The four number columns are fixed and take 70 + 80 + 58 + 86 = 294; the description gets the
    // rest. Each x is the sum of the widths before it, so a changed width moves all columns after
    // it.
    std::vector<Column> columns() const
    {
        const double quantity = 70, price = 80, tax = 58, amount = 86;
        const double description = m_width - (quantity + price + tax + amount);
        return {{0, description, Block::Align::left},
                {description, quantity, Block::Align::right},
                {description + quantity, price, Block::Align::right},
                {description + quantity + price, tax, Block::Align::right},
                {description + quantity + price + tax, amount, Block::Align::right}};
    }
    // Draws one row of the line table: the cells side by side, padded above and below, with a rule
    // 1 high at the bottom. Cell i belongs to column i, so there may be no more cells than
    // columns() returns. The tallest cell sets the height.
    Block tableRow(const std::vector<TextBox> &cells, double pad, bool header) const
    {
        const std::vector<Column> cols = columns();
        double height = 0;
        for (const TextBox &cell : cells)
            height = std::max(height, cell.height);
        Block b = block();
        if (header)
            b.fill(0, 0, m_width, height + 2 * pad, rgb(0xF3F6F8));
        for (std::size_t i = 0; i < cells.size(); ++i)
            b.text(cells[i], cols[i].x + 6, pad, cols[i].width - 12, cols[i].align);
        b.fill(0, height + 2 * pad, m_width, 1, rule);
        b.height = height + 2 * pad + 1;
        return b;
    }
    // The width inside a cell, after 6 of padding on each side. It must match the 6 and 12 in
    // tableRow and lineRow, or text would be wrapped for one width and placed in another.
    double cellWidth(std::size_t column) const { return columns()[column].width - 12; }

    Block lineHeader() const
    {
        std::vector<TextBox> cells;
        // In the order of columns(), since the index chooses the width.
        const std::string translated[] = {tr("DESCRIPTION"), tr("QUANTITY"), tr("UNIT PRICE"), tr("TAX"), tr("AMOUNT")};
        for (std::size_t i = 0; i < std::size(translated); ++i)
            cells.push_back(text(FontWeight::extraBold, 6.5, muted, translated[i], cellWidth(i), 0.6));
        return tableRow(cells, 7, true);
    }

    // Builds a line such as Allowance, the reason with its code in brackets, then the percentage
    // times its base, and the amount. The sign comes from the charge flag alone, so the amount is
    // printed after a plus or a minus as stated. The calculation appears only when both of its
    // factors are given.
    std::string allowanceText(const ReceivedAllowanceCharge &entry) const
    {
        const std::string reason =
            joined({cut(entry.reason), entry.reasonCode.empty() ? "" : "[" + cut(entry.reasonCode) + "]"}, " ");
        const std::string what = entry.charge ? tr("Charge") : tr("Allowance");
        std::string text = joined({what, reason}, ": ");
        if (entry.percentage && entry.baseAmount)
            text += " (" + rate(entry.percentage) + " \u00d7 " + money(entry.baseAmount) + ")";
        return text + "  " + (entry.charge ? "+" : "\u2212") + money(entry.amount);
    }

    // One invoice line as a table row, with its secondary data in small print under the name. The
    // details are gathered before the name and the other cells, so they draw on the text budget
    // first.
    Block lineRow(const ReceivedLine &line) const
    {
        std::vector<std::string> details;
        if (!line.description.empty())
            details.push_back(cut(line.description));
        std::vector<std::string> ids;
        if (!line.sellerItemId.empty())
            ids.push_back(tr("Item no. {id}", {{"id", cut(line.sellerItemId)}}));
        if (!line.buyerItemId.empty())
            ids.push_back(tr("Buyer's item no. {id}", {{"id", cut(line.buyerItemId)}}));
        if (!line.standardItemId.empty())
            ids.push_back(cut(line.standardItemId));
        if (!line.originCountry.empty())
            ids.push_back(tr("Origin {country}", {{"country", cut(line.originCountry)}}));
        if (!line.periodStart.empty() || !line.periodEnd.empty())
            ids.push_back(date(line.periodStart) + " \u2013 " + date(line.periodEnd));
        if (!line.orderLineReference.empty())
            ids.push_back(tr("Order line {id}", {{"id", cut(line.orderLineReference)}}));
        if (!line.objectId.empty())
            ids.push_back(tr("Object {id}", {{"id", cut(line.objectId)}}));
        for (const std::string &classification : line.classifications)
            ids.push_back(cut(classification));
        // Empty when the line has no identifiers, and the same holds for the attributes below;
        // joining the details drops such entries.
        details.push_back(joined(ids, " \u00b7 "));
        std::vector<std::string> attributes;
        for (const auto &[name, value] : line.attributes)
            attributes.push_back(joined({cut(name), cut(value)}, ": "));
        details.push_back(joined(attributes, " \u00b7 "));
        for (const ReceivedAllowanceCharge &entry : line.allowancesCharges)
            details.push_back(allowanceText(entry));
        // A discount says nothing without the price it was taken from, so both must be present.
        if (line.grossPrice && line.priceDiscount)
            details.push_back(tr("Gross price {price} less {discount}",
                                 {{"price", money(line.grossPrice)}, {"discount", money(line.priceDiscount)}}));
        if (!line.note.empty())
            details.push_back(cut(line.note));

        const double width = cellWidth(0);
        TextBox nameBox = text(FontWeight::semiBold, 8.5, ink, joined({cut(line.id), cut(line.name)}, "  "), width);
        const std::string detailText = joined(details, "\n");
        std::vector<TextBox> cells;
        cells.push_back(std::move(nameBox));
        std::string unitPrice = money(line.netPrice);
        // A base quantity of 1 is the normal case and is not shown. For a price per 100 pieces,
        // the price is followed by a slash and 100.
        if (line.priceBaseQuantity && *line.priceBaseQuantity != Decimal::fromInteger(1))
            unitPrice += " / " + quantity(line.priceBaseQuantity);
        cells.push_back(oneLine(FontWeight::regular, 8.5, ink,
                                joined({quantity(line.quantity), cut(line.unitCode)}, " "), cellWidth(1)));
        cells.push_back(oneLine(FontWeight::regular, 8.5, ink, unitPrice, cellWidth(2)));
        cells.push_back(oneLine(FontWeight::regular, 8.5, ink, joined({cut(line.taxCategory), rate(line.taxRate)}, " "),
                                cellWidth(3)));
        cells.push_back(oneLine(FontWeight::semiBold, 8.5, ink, money(line.netAmount), cellWidth(4)));
        // Complete as it stands for a line without details; otherwise only its height is used
        // further.
        Block b = tableRow(cells, 8, false);
        if (!detailText.empty()) {
            // The details under the name, the row grown to hold them.
            const TextBox detailBox = text(FontWeight::regular, 7.5, muted, detailText, width, 0, 1.5);
            // The row is drawn anew because the one from tableRow already has its rule directly
            // under the cells, where the details have to go.
            Block grown = block();
            const double top = 8 + cells[0].height + 3;
            // The 1 taken off is the old rule. If every cell is 12 high, b.height is 12 + 16 + 1 =
            // 29 and top is 8 + 12 + 3 = 23; details 30 high then give max(28, 23 + 30 + 8) = 61,
            // with the new rule at 61. The max matters when another cell is taller than name and
            // details together.
            const double height = std::max(b.height - 1, top + detailBox.height + 8);
            for (std::size_t i = 0; i < cells.size(); ++i)
                grown.text(cells[i], columns()[i].x + 6, 8, columns()[i].width - 12, columns()[i].align);
            // Kept to the width of the first column, so the details never run under the numbers.
            grown.text(detailBox, 6, top, width);
            grown.fill(0, height, m_width, 1, rule);
            grown.height = height + 1;
            return grown;
        }
        return b;
    }

    // The allowances and charges on the whole document, one to a line, each with the tax category
    // and rate it falls under.
    Block allowancesAndCharges() const
    {
        Block b = block();
        double y = 16;
        stack(b, label(tr("ALLOWANCES AND CHARGES")), 0, y, m_width, 6);
        for (const ReceivedAllowanceCharge &entry : m_in.allowancesCharges) {
            const std::string tax = joined({cut(entry.taxCategory), rate(entry.taxRate)}, " ");
            stack(b, text(FontWeight::regular, 8, ink, joined({allowanceText(entry), tax}, "   \u00b7   "), m_width), 0,
                  y, m_width, 3);
        }
        b.height = y;
        return b;
    }

    // The tax groups on the left and the totals on the right, 30 apart and starting at the same
    // height. Each side keeps its own y, and the longer one sets the height.
    Block taxAndTotals() const
    {
        Block b = block();
        const double top = 20;
        const double totalsWidth = 230;
        const double breakdownWidth = m_width - totalsWidth - 30;

        // The tax breakdown as stated, one line a group.
        double y = top;
        stack(b, label(tr("TAX BREAKDOWN"), breakdownWidth), 0, y, breakdownWidth, 6);
        for (const ReceivedTaxGroup &group : m_in.taxGroups) {
            std::string line = tr("{category} {rate}: {tax} on {base}", {{"category", cut(group.category)},
                                                                         {"rate", rate(group.rate)},
                                                                         {"tax", money(group.taxAmount)},
                                                                         {"base", money(group.taxableAmount)}});
            const std::string reason = joined({cut(group.exemptionReason), cut(group.exemptionCode)}, " \u00b7 ");
            // The reason for an exemption goes on a second line of the same text, so it stays with
            // its group.
            if (!reason.empty())
                line += "\n" + reason;
            stack(b, text(FontWeight::regular, 8, ink, line, breakdownWidth, 0, 1.5), 0, y, breakdownWidth, 4);
        }

        const double x = m_width - totalsWidth;
        double ty = top;
        // Adds one total and moves ty down. An amount the file leaves out gets no row, while a
        // stated zero does. The value is set first, in at most 60% of the width, and the name
        // takes the remainder less 8; strong is for the amount due.
        const auto row = [&](const std::string &name, const std::optional<Decimal> &amount, bool strong = false) {
            if (!amount)
                return;
            const TextBox value = oneLine(strong ? FontWeight::extraBold : FontWeight::semiBold, strong ? 13 : 8.5,
                                          strong ? accent : ink, money(amount), totalsWidth * 0.6);
            const TextBox nameBox = text(strong ? FontWeight::bold : FontWeight::regular, strong ? 9.5 : 8.5,
                                         strong ? ink : muted, name, totalsWidth - value.width - 8);
            const double height = std::max(value.height, nameBox.height);
            // The lower of the two boxes is centred on the higher: with a value 18 high and a name
            // 13 high, the name moves down by 2.5.
            b.text(nameBox, x, ty + (height - nameBox.height) / 2, totalsWidth - value.width - 8);
            b.text(value, x + totalsWidth - value.width, ty + (height - value.height) / 2, value.width,
                   Block::Align::right);
            ty += height + 6;
        };
        const ReceivedTotals &t = m_in.totals;
        row(tr("Sum of the lines"), t.lineTotal);
        row(tr("Allowances"), t.allowanceTotal);
        row(tr("Charges"), t.chargeTotal);
        row(tr("Total without tax"), t.taxExclusive);
        row(tr("Tax"), t.taxTotal);
        // The row would drop a missing amount by itself, but its name would already have been
        // built and the currency charged to the budget.
        if (t.taxTotalAccounting)
            row(tr("Tax in {currency}", {{"currency", cut(m_in.taxCurrency)}}), t.taxTotalAccounting);
        row(tr("Total"), t.taxInclusive);
        row(tr("Paid in advance"), t.prepaid);
        row(tr("Rounding"), t.rounding);
        // With the 6 that the last row left, the rule stands 8 below the totals and 8 above the
        // amount due.
        ty += 2;
        b.fill(x, ty, totalsWidth, 1, rule);
        ty += 8;
        row(tr("Amount due"), t.payable, true);
        b.height = std::max(y, ty) + 10;
        return b;
    }

    // A heading over one body of text. Without a heading the space above shrinks from 16 to 4, so
    // a further piece of a note reads as a continuation. The body is cut as one field: the joined
    // lines of the payment or the attachments are held to maxFieldText together, and count against
    // the budget again although their parts were cut before.
    Block section(const std::string &heading, const std::string &body) const
    {
        Block b = block();
        double y = heading.empty() ? 4 : 16;
        if (!heading.empty())
            stack(b, label(heading), 0, y, m_width, 6);
        stack(b, text(FontWeight::regular, 8, muted, cut(body), m_width, 0, 1.55), 0, y, m_width);
        b.height = y;
        return b;
    }

    // UNCL 4461's common means in words; the file's own text where it has one.
    std::string meansName(const ReceivedPayment &p) const
    {
        if (!p.meansText.empty())
            return cut(p.meansText);
        const std::string &code = p.meansCode;
        if (code == "10")
            return tr("Cash");
        if (code == "30" || code == "42")
            return tr("Credit transfer");
        if (code == "58")
            return tr("SEPA credit transfer");
        if (code == "49")
            return tr("Direct debit");
        if (code == "59")
            return tr("SEPA direct debit");
        if (code == "48" || code == "54" || code == "55")
            return tr("Card payment");
        // For any other code payment shows the code alone in its brackets.
        return {};
    }

    // Each note in pieces that a page holds, the heading on the first.
    void notes(PageFlow &flow) const
    {
        bool first = true;
        for (const std::string &note : m_in.notes) {
            // Also ends when the budget is spent, so the rest of a very long note adds no further
            // pages holding only an ellipsis.
            for (std::size_t at = 0; at < note.size() && m_budget > 0;) {
                std::size_t end = std::min(note.size(), at + maxFieldText);
                // At a line break or a blank where there is one, else a character boundary.
                if (end < note.size()) {
                    // The blank stays with the piece before it: one found 1490 bytes after the
                    // start ends the piece at 1491, where the next begins. A blank at the very
                    // start does not count.
                    const std::size_t space = note.find_last_of("\n ", end);
                    if (space != std::string::npos && space > at)
                        end = space + 1;
                    while (end > at && (static_cast<unsigned char>(note[end]) & 0xC0) == 0x80)
                        --end;
                    // Without this, at would never move on and the loop would not end.
                    if (end == at) // no boundary at all: not UTF-8, cut where the size says
                        end = at + maxFieldText;
                }
                Block piece = section(first ? tr("NOTES") : std::string(), note.substr(at, end - at));
                // Cleared only once a piece exists, so an empty first note does not use up the
                // heading.
                first = false;
                flow.add(std::move(piece));
                at = end;
            }
        }
    }

    // Collects what the file says about payment, one fact to a line, and passes it to section as a
    // single text. Every account gives an IBAN line, followed by the BIC and the holder when they
    // are stated.
    Block payment() const
    {
        const ReceivedPayment &p = m_in.payment;
        std::vector<std::string> lines;
        if (!p.meansCode.empty())
            lines.push_back(tr("Means of payment: {means}",
                               {{"means", joined({meansName(p), "[" + cut(p.meansCode) + "]"}, " ")}}));
        for (const ReceivedAccount &account : p.accounts) {
            lines.push_back(tr("IBAN") + ": " + cut(account.iban));
            if (!account.bic.empty())
                lines.push_back(tr("BIC") + ": " + cut(account.bic));
            if (!account.name.empty())
                lines.push_back(tr("Account holder") + ": " + cut(account.name));
        }
        if (!p.reference.empty())
            lines.push_back(tr("Payment reference") + ": " + cut(p.reference));
        if (!p.cardNumber.empty())
            lines.push_back(tr("Card") + ": " + cut(p.cardNumber));
        if (!p.mandate.empty())
            lines.push_back(tr("Direct debit mandate") + ": " + cut(p.mandate));
        if (!p.creditorId.empty())
            lines.push_back(tr("Creditor ID") + ": " + cut(p.creditorId));
        if (!p.debitedAccount.empty())
            lines.push_back(tr("Debited account") + ": " + cut(p.debitedAccount));
        if (!p.terms.empty())
            lines.push_back(cut(p.terms));
        // Keeps the section from standing empty under its heading.
        if (lines.empty())
            lines.push_back(tr("The file states no payment details."));
        return section(tr("PAYMENT"), joined(lines, "\n"));
    }

    Block attachments() const
    {
        std::vector<std::string> lines;
        const auto describe = [&](const ReceivedAttachment &a) {
            // An attachment without a file name goes by its identifier.
            std::string line = joined({cut(a.fileName.empty() ? a.id : a.fileName), cut(a.description)}, " \u2013 ");
            // Content wins over an address, and an address over a bare reference. The size is
            // rounded up to whole KB: 1 and 1024 bytes both show 1, and 1025 bytes show 2.
            if (!a.content.empty())
                line +=
                    " (" + tr("{size} KB", {{"size", m_format.number(double((a.content.size() + 1023) / 1024))}}) + ")";
            else if (!a.uri.empty())
                line += " (" + tr("at {address}", {{"address", cut(a.uri)}}) + ")";
            else
                line += " (" + tr("a reference only") + ")";
            return line;
        };
        for (const ReceivedAttachment &a : m_in.attachments)
            lines.push_back(describe(a));
        // A PDF's own files, but not the invoice's XML again.
        for (const ReceivedAttachment &a : m_file.attachments) {
            // Reading the XML also copied its attachments that have content into m_file, so
            // without this test they would be listed twice. Both name and bytes must agree; a
            // different file under the same name is listed as well.
            const bool fromXml = std::any_of(m_in.attachments.begin(), m_in.attachments.end(), [&](const auto &x) {
                return x.fileName == a.fileName && x.content == a.content;
            });
            if (!fromXml && a.fileName != m_file.xmlName)
                lines.push_back(describe(a));
        }
        // Reached when the only file in the PDF is the invoice's own XML; the empty block then
        // carries no heading.
        if (lines.empty())
            return {};
        return section(tr("ATTACHED DOCUMENTS"), joined(lines, "\n"));
    }

    // Serves both the measuring in layOut and the real pages, so a change of size or spacing here
    // reaches the reserved height as well.
    Block footer(const std::string &line, int page, int count) const
    {
        Block b = block();
        b.fill(0, 0, m_width, 1, rule);
        // The underscore keeps the local from hiding the method text, which is called next.
        const std::string text_ =
            line + "   \u00b7   " +
            tr("Page {page} of {count}", {{"page", m_format.number(page)}, {"count", m_format.number(count)}});
        const TextBox box = text(FontWeight::regular, 6.5, faint, text_, m_width);
        b.text(box, 0, 10, m_width, Block::Align::right);
        b.height = 10 + box.height;
        return b;
    }

    const ReceivedFile &m_file;
    const ReceivedInvoice &m_in;
    const ReceivedTexts &m_texts;
    mutable LocaleFormat m_format;
    // Declared before m_width, which is computed from it: members are initialised in the order of
    // their declaration.
    PageGeometry m_geometry;
    double m_width;
    // Bytes of the file's text that may still be set, for all blocks together. Mutable because the
    // methods that build the blocks are const and still spend from it through cut.
    mutable std::size_t m_budget = maxReceivedPageText;
    std::shared_ptr<const FontFace> m_faces[4];
    std::shared_ptr<const FontFallback> m_fallback;
};
} // namespace

Composition composeReceivedInvoice(const ReceivedFile &file, const FontSet &fonts, const ReceivedTexts &texts,
                                   const Clock &clock, ComposePurpose purpose)
{
    // Checked before the layout is made, as its constructor dereferences the invoice.
    if (!file.invoice)
        throw std::invalid_argument("composeReceivedInvoice needs an invoice");
    ReceivedLayout layout(file, fonts, texts);
    auto pages = std::make_shared<ComposedPages>();
    pages->pages = layout.layOut();
    pages->pageWidth = a4Width;
    pages->pageHeight = a4Height;
    PdfInfo info;
    // The title and the author do not go through cut, so they are the same whatever the pages used
    // up; 200 bytes is their own limit.
    const std::string number = file.invoice->number.substr(0, 200);
    info.title = file.invoice->isCreditNote() ? texts.tr("Received credit note {number}", {{"number", number}})
                                              : texts.tr("Received invoice {number}", {{"number", number}});
    info.author = file.invoice->seller.name.substr(0, 200);
    info.creator = "belrino Fennick";
    info.producer = "belrino";
    // Taken from the clock passed in, so the caller decides the time that the PDF states.
    info.creationDate = pdfDate(clock.now());
    // A preview skips the deflating, which makes the bytes larger but saves that work at each
    // composition.
    const PdfWriter writer(pages->pageWidth, pages->pageHeight, purpose == ComposePurpose::preview ? 0 : 6);
    std::string pdf = writer.write(pages->pages, pages->images, info);
    // The pages are returned beside the bytes, moved only after the writer has read them.
    return {std::move(pdf), std::move(pages)};
}

} // namespace fennick
