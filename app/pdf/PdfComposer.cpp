/*
 * Turns an invoice document into a PDF in two stages. layOutDocument checks the text budget and
 * runs an InvoiceLayout, which builds the parts of the page as Blocks (header, parties, table
 * rows, notes with totals, footer) and feeds them from top to bottom to a PageFlow that makes the
 * pages. writeComposedPdf then turns those pages into bytes, with the invoice XML embedded where
 * the document calls for it. compose runs both stages; composeWithPages also hands back the pages.
 * Style, columns, fonts and decimal digits are settled when the layout is constructed, and the
 * block methods rely on them.
 */
#include "PdfComposer.h"

#include "CiiWriter.h"
#include "ComposeError.h"
#include "DocumentTexts.h"
#include "FontFallback.h"
#include "PageLayout.h"
#include "PaymentBlock.h"
#include "PdfImage.h"
#include "PdfWriter.h"
#include "SwissQrSlip.h"
#include "TaxTexts.h"
#include "TextBudget.h"
#include "core/CurrencyInfo.h"
#include "core/DocumentLanguage.h"
#include "core/EInvoiceFields.h"
#include "core/EpcQrPayload.h"
#include "core/LocaleFormat.h"
#include "core/Money.h"
#include "core/NumberText.h"
#include "core/SwissQrPayload.h"
#include "core/TaxBreakdown.h"
#include "core/UnicodeText.h"

#include <cmath>
#include <ctime>
#include <limits>

namespace fennick {

namespace {
// Takes 0xRRGGBB and scales each channel to 0..1: 0x223A43 gives 34/255, 58/255 and 67/255, about
// 0.13, 0.23 and 0.26. The fourth component is fixed at 1.0.
constexpr RgbColor rgb(unsigned hex)
{
    return {((hex >> 16) & 0xFF) / 255.0, ((hex >> 8) & 0xFF) / 255.0, (hex & 0xFF) / 255.0, 1.0};
}

// A width for text that is not to be wrapped, such as the short section labels.
constexpr double unbounded = std::numeric_limits<double>::max();
// The totals column beside the notes, at the right of the content area.
constexpr double totalsColumnWidth = 220;
// How small an amount may be set to stay on one line: the widest amount a
// stored document can hold fits every column at this size.
constexpr double minimumAmountSize = 4.5;

// The same margins on every paper size; what depends on the page's width
// (the content width, the description column, the bars) follows it.
PageGeometry geometryOf(PageSize size)
{
    if (size == PageSize::letter)
        return {letterWidth, letterHeight, 46, 46, 56};
    return {a4Width, a4Height, 46, 46, 56};
}

// Lays out a single document. It keeps a reference to the document, which must outlive it, and
// copies of the fonts' shared pointers. The methods that build blocks are const and place things
// from the left; a right-to-left page comes from the blocks' mirrored flag, not from other
// coordinates.
class InvoiceLayout
{
public:
    // Members are initialised in the order they are declared, not in the order of this list.
    // columns() reads the content width, the tax flag and the unit flag, so m_columns has to stay
    // declared after those three.
    InvoiceLayout(const InvoiceDocument &doc, const FontSet &fonts)
        : m_doc(doc), m_style(doc.templateStyle), m_accent(accentRgb(doc)), m_estimate(isEstimate(doc)),
          m_geometry(geometryOf(doc.pageSize)), m_contentWidth(m_geometry.contentWidth()),
          m_texts(DocumentTexts::forLanguage(doc.documentLanguage)),
          m_rightToLeft(isRightToLeftLanguage(doc.documentLanguage)), m_format(doc.formatLocale),
          m_eInvoice(isEInvoice(doc)), m_digits(amountDigits(doc)), m_taxColumn(hasSeveralTaxRates(doc)),
          m_units(hasUnits(doc)), m_columns(columns())
    {
        // The weight's enum value is the index into m_faces, so the values must stay within 0 to
        // 3.
        for (FontWeight weight : {FontWeight::regular, FontWeight::semiBold, FontWeight::bold, FontWeight::extraBold})
            m_faces[static_cast<int>(weight)] = FontFace::forBytes(fonts.bytes(weight));
        if (!fonts.fallbackFolder.empty())
            m_fallback = FontFallback::forFolder(fonts.fallbackFolder);
        m_swissBill = SwissQrPayload::billOf(doc);
        // Without the slip's own fonts the document's faces serve instead, so both pointers are
        // set whenever there is a slip to draw.
        if (m_swissBill) {
            m_swissRegular = fonts.swissRegular ? FontFace::forBytes(fonts.swissRegular) : m_faces[0];
            m_swissBold =
                fonts.swissBold ? FontFace::forBytes(fonts.swissBold) : m_faces[static_cast<int>(FontWeight::bold)];
        }
        m_logo = PdfImage::fromLogo(doc.logo);
        // A handful of rates serve fifty rows: lay each one's cell out once.
        if (m_taxColumn) {
            // This runs after the faces and the fallback are set, because oneLine uses both.
            // taxCell doubles as the check for duplicates: rows at 20, 20 and 5.5 percent leave
            // two cells. Column 3 is the tax column here, as this loop runs only when there is
            // one.
            for (const LineItem &item : doc.items) {
                const double rate = rowTaxRate(item, doc.taxRate);
                if (!taxCell(rate))
                    m_taxCells.emplace_back(rate, oneLine(FontWeight::regular, 8.5, rgb(0x223A43), 0, 1.4,
                                                          rateCellText(rate), cellWidth(3)));
            }
        }
    }

    // The totals stay with the last rows. When the notes column beside them
    // does not fit on the page too, its parts that do stay beside the
    // totals and the rest follow on the next page, each part whole, so no
    // page is left half empty for a block that moved as a whole. A block
    // that fits is laid out as it always was.
    void addNotesAndTotals(PageFlow &flow) const
    {
        // notesParts is empty when there is nothing beside the totals; splitting would gain
        // nothing then, so the block goes to the flow whole even if it doesn't fit.
        Block whole = notesAndTotals();
        const std::vector<NotesPart> parts = notesParts();
        if (flow.fitsOnThisPage(whole.height) || parts.empty()) {
            flow.add(std::move(whole));
            return;
        }
        // Tries the longest run of parts first. With three parts `kept` takes the values 2, 1 and
        // 0, since all three were ruled out above; 0 means the totals alone. The comparison
        // happens before the decrement, so the unsigned counter ends the loop properly at zero.
        for (std::size_t kept = parts.size(); kept-- > 0;) {
            Block first = notesAndTotals(kept);
            if (!flow.fitsOnThisPage(first.height))
                continue;
            flow.add(std::move(first));
            // The parts from `kept` on are exactly those the first block left out, provided
            // notesParts and notesAndTotals keep the same order and the same conditions.
            for (std::size_t i = kept; i < parts.size(); ++i)
                flow.add(notesPartBlock(parts[i]));
            return;
        }
        // Not even the totals fit below the rows: all of it moves on, as one.
        flow.add(std::move(whole));
    }

    std::vector<Page> layOut()
    {
        // The one-page and many-page footers may differ in height only when
        // a very long number wraps; the flow reserves the larger.
        const double footerHeight = std::max(footer(m_number).height, footer(footerText(9999, 9999)).height);
        PageFlow flow(m_geometry, footerHeight);
        flow.background(accentBar(), 0, 0);
        // Only the height of this empty block counts: it pushes the header 18 points down below
        // the modern style's deeper bar.
        if (m_style == TemplateStyle::modern) {
            Block space;
            space.height = 18;
            flow.add(space);
        }
        flow.add(header());
        flow.add(parties());
        // All rows are laid out before the table goes to the flow, so their heights are known when
        // pages are broken.
        std::vector<Block> rows;
        rows.reserve(m_doc.items.size());
        for (const LineItem &item : m_doc.items)
            rows.push_back(itemRow(item));
        flow.addTable(tableHeader(), std::move(rows));
        addNotesAndTotals(flow);
        if (m_swissBill) {
            flow.addAtPageBottom(swissQrSlip());
            // The payment part stands alone at the foot of its page.
            return flow.finish(
                [&](int page, int count) { return page == count ? Block{} : footer(footerText(page, count)); });
        }
        // A single page shows the document number alone, and the page count appears from two pages
        // on. With a payment slip, above, the last page has no footer, so a document of one page
        // then has none at all.
        return flow.finish([&](int page, int count) { return footer(count > 1 ? footerText(page, count) : m_number); });
    }

    double pageWidth() const { return m_geometry.width; }

    // Goes to the writer along with the pages; the list is empty when the document has no usable
    // logo.
    std::vector<std::shared_ptr<const PdfImage>> images() const
    {
        if (m_logo)
            return {m_logo};
        return {};
    }

private:
    Block swissQrSlip() const
    {
        // Makes a text maker bound to one face. The style's weight doesn't choose the face here,
        // unlike in transferBlock, because the slip has fonts of its own. The face is captured by
        // value, so the inner function keeps it alive.
        const auto maker = [this](const std::shared_ptr<const FontFace> &face) {
            return [this, face](const TextStyle &style, std::string_view value, double width) {
                return layoutText(face, style, value, width, m_fallback.get());
            };
        };
        return SwissQrSlip::compose(*m_swissBill, SwissQrPayload::build(*m_swissBill), m_doc.documentLanguage,
                                    maker(m_swissRegular), maker(m_swissBold), maker(m_faces[0]));
    }
    std::string footerText(int page, int count) const
    {
        // For the number INV-7 this gives "INV-7", a middle dot and "Page 2 of 3", in the page's
        // language and digits.
        return m_number + "   \u00b7   " +
               m_texts.format("Page {page} of {count}",
                              {{"page", m_format.number(page)}, {"count", m_format.number(count)}});
    }
    // A block as wide as the content, mirrored on a right-to-left page.
    Block contentBlock() const
    {
        // The height is left to the caller, which has to set it after drawing: the page flow and
        // the fit test in addNotesAndTotals go by it.
        Block block;
        block.width = m_contentWidth;
        block.mirrored = m_rightToLeft;
        return block;
    }
    std::string money(double amount) const { return m_format.money(m_doc.currency, amount, m_digits); }
    std::string rateCellText(double rate) const { return m_format.rate(rate) + "%"; }
    // The row's quantity and its unit, in the page's digits.
    std::string quantityCellText(const LineItem &item) const
    {
        // A quantity of 2 with the unit "h" gives "2 h"; a blank unit adds no trailing space.
        std::string text = m_format.number(item.qty);
        const std::string_view unit = trimmedView(item.unit);
        if (!unit.empty())
            text += " " + std::string(unit);
        return text;
    }

    // Lays out text that may wrap at maxWidth. m_fallback is null when no fallback folder was
    // given, and then the chosen face has to do alone.
    TextBox text(FontWeight weight, double size, RgbColor color, double spacing, double h, std::string_view value,
                 double maxWidth) const
    {
        return layoutText(m_faces[static_cast<int>(weight)], TextStyle{weight, size, color, spacing, h}, value,
                          maxWidth, m_fallback.get());
    }
    // An amount, quantity, date or document number: one line, set smaller
    // where it is wider than its place, never broken inside.
    TextBox oneLine(FontWeight weight, double size, RgbColor color, double spacing, double h, std::string_view value,
                    double maxWidth) const
    {
        // The smaller of the two sizes is the floor, so a text that starts below 4.5 points is not
        // asked to shrink to a larger size. At 8.5 points the floor is 4.5.
        return layoutOneLine(m_faces[static_cast<int>(weight)], TextStyle{weight, size, color, spacing, h}, value,
                             maxWidth, std::min(size, minimumAmountSize), m_fallback.get());
    }
    // A trimmed field, or the placeholder when it is blank.
    static std::string_view orPlaceholder(std::string_view field, std::string_view placeholder)
    {
        // The result is a view into one of the two arguments, so whatever they refer to must
        // outlive its use.
        const std::string_view value = trimmedView(field);
        return value.empty() ? placeholder : value;
    }
    // Draws a box with its top at y, then moves y below it and the gap after it.
    static void stack(Block &block, const TextBox &box, double x, double &y, double width, double gap = 0)
    {
        // The caller's y is a running cursor: from 0, a box 20 high with a gap of 4 moves it to
        // 24. The gap is added even when nothing follows.
        block.text(box, x, y, width);
        y += box.height + gap;
    }
    TextBox sectionLabel(std::string_view label) const
    {
        return text(FontWeight::extraBold, 6.5, rgb(0x8A96A7), 1.1, 1.4, label, unbounded);
    }
    bool minimal() const { return m_style == TemplateStyle::minimal; }
    bool modern() const { return m_style == TemplateStyle::modern; }

    // Goes in as a page background at the page's corner, so it spans the page's width rather than
    // the content's, and sets no height.
    Block accentBar() const
    {
        Block bar;
        bar.width = pageWidth();
        bar.mirrored = m_rightToLeft;
        switch (m_style) {
        case TemplateStyle::classic:
            bar.fill(0, 0, pageWidth(), 7, m_accent);
            break;
        case TemplateStyle::modern: {
            // A bar over the right-hand 34 percent: on a page 600 points wide it is 204 wide and
            // starts at 396. The mirrored flag puts it on the left of a right-to-left page.
            const double width = pageWidth() * 0.34;
            bar.fill(pageWidth() - width, 0, width, 12, m_accent);
            break;
        }
        case TemplateStyle::minimal:
            bar.fill(0, 0, pageWidth(), 2, m_accent);
            break;
        }
        return bar;
    }

    Block header() const
    {
        Block block = contentBlock();

        // Title box on the right, as wide as its content.
        const double padX = modern() ? 18 : 0;
        const double padY = modern() ? 14 : 0;
        // The title box gets at most half the content width, padding included, so the business
        // column keeps the other half. For a content width of 500 the modern style leaves 250 - 36
        // = 214 for the text.
        const double maxTitleWidth = m_contentWidth / 2 - 2 * padX;
        // The estimate is tested first and the plain invoice is what remains, so the order decides
        // the title if more than one test should hold.
        const TextBox title = text(FontWeight::extraBold, 8.5, minimal() ? rgb(0x8A96A7) : m_accent, 1.4, 1.4,
                                   m_texts(m_estimate                   ? "ESTIMATE"
                                           : isCreditNote(m_doc)        ? "CREDIT NOTE"
                                           : isCorrectiveInvoice(m_doc) ? "CORRECTIVE INVOICE"
                                                                        : "INVOICE"),
                                   maxTitleWidth);
        const TextBox number =
            oneLine(FontWeight::bold, minimal() ? 26 : 22, rgb(0x11232A), -0.8, 1.4, m_number, maxTitleWidth);
        // The box is as wide as the wider of its two lines, and both are set flush right in it.
        // Its width must be known before the business column is laid out, as that column takes
        // what is left.
        const double innerWidth = std::max(title.width, number.width);
        const double boxWidth = innerWidth + 2 * padX;
        const double boxHeight = title.height + 6 + number.height + 2 * padY;
        const double boxX = m_contentWidth - boxWidth;
        if (modern())
            block.fill(boxX, 0, boxWidth, boxHeight, rgb(0xF4FBFD), 12);
        block.text(title, boxX + padX, padY, innerWidth, Block::Align::right);
        block.text(number, boxX + padX, padY + title.height + 6, innerWidth, Block::Align::right);

        // Logo and business column on the left, taking the rest.
        double x = 0;
        double leftHeight = 0;
        if (m_logo) {
            // The smaller ratio keeps the logo's proportions inside 88 by 62 points: one of 400 by
            // 100 is scaled by 0.22 to 88 by 22. A small logo is enlarged: 44 by 31 is doubled.
            const double scale = std::min(88.0 / m_logo->width, 62.0 / m_logo->height);
            const double width = m_logo->width * scale;
            const double height = m_logo->height * scale;
            block.image(0, 0, 0, width, height);
            x = width + 14;
            leftHeight = height;
        }
        // Keeps 30 points between the column and the title box. With a content width of 500, a box
        // of 250 and a logo 88 wide, 250 - 30 - 102 = 118 remain. The lower bound keeps the width
        // positive.
        const double columnWidth = std::max(1.0, boxX - 30 - x);
        double y = 0;
        const TextBox name = text(FontWeight::bold, 16, rgb(0x102127), -0.4, 1.4,
                                  orPlaceholder(m_doc.businessName, m_texts("Your business")), columnWidth);
        stack(block, name, x, y, columnWidth, 4);
        // Kept in a named variable because orPlaceholder returns a view into it, which must last
        // until the text is laid out.
        const std::string postal = postalAddress(m_doc, false);
        const TextBox address = text(FontWeight::regular, 8.5, rgb(0x657184), 0, 1.55,
                                     orPlaceholder(postal, m_texts("Business address")), columnWidth);
        stack(block, address, x, y, columnWidth, 3);
        const std::string_view email = trimmedView(m_doc.businessEmail);
        const std::string_view phone = trimmedView(m_doc.businessPhone);
        if (!email.empty() || !phone.empty()) {
            std::string contact(email);
            if (!email.empty() && !phone.empty())
                contact += "   ";
            contact += phone;
            const TextBox line = text(FontWeight::regular, 8.5, rgb(0x657184), 0, 1.4, contact, columnWidth);
            stack(block, line, x, y, columnWidth);
        }
        const std::string_view taxId = trimmedView(m_doc.businessTaxId);
        if (!taxId.empty()) {
            const TextBox line = text(FontWeight::regular, 8.5, rgb(0x657184), 0, 1.4, taxId, columnWidth);
            stack(block, line, x, y, columnWidth);
        }
        // The identifiers an e-invoice states, printed as the law wants them.
        if (m_eInvoice) {
            // The labels are the keys looked up in the document's texts; {id} is filled into the
            // translation, so a language can put the number where it belongs. Blank identifiers
            // leave no empty line.
            for (const auto &[label, value] : {std::pair{"VAT ID {id}", trimmedView(m_doc.businessVatId)},
                                               std::pair{"Reg. no. {id}", trimmedView(m_doc.businessRegistrationId)}}) {
                if (value.empty())
                    continue;
                const TextBox line = text(FontWeight::regular, 8.5, rgb(0x657184), 0, 1.4,
                                          m_texts.format(label, {{"id", value}}), columnWidth);
                stack(block, line, x, y, columnWidth);
            }
        }
        // The logo can be taller than the text beside it, so the left side is as high as the
        // higher of the two.
        leftHeight = std::max(leftHeight, y);

        const double rowHeight = std::max(leftHeight, boxHeight);
        // The height includes the space before the next block: classic has 32 points and a rule of
        // 1, which makes 33, while the others have white space alone.
        switch (m_style) {
        case TemplateStyle::classic:
            block.fill(0, rowHeight + 32, m_contentWidth, 1, rgb(0xE4E9EF));
            block.height = rowHeight + 33;
            break;
        case TemplateStyle::modern:
            block.height = rowHeight + 32;
            break;
        case TemplateStyle::minimal:
            block.height = rowHeight + 40;
            break;
        }
        return block;
    }

    // A label on the left taking the free width, a value at its natural width
    // on the right, centred on each other.
    double labelValueRow(Block &block, double x, double y, double width, const TextBox &label,
                         const TextBox &value) const
    {
        // The label must already be laid out for the width the value leaves, since this only
        // places the boxes. The lower box is centred on the higher one: beside a label 24 high, a
        // value 12 high starts 6 lower. The height goes back to the caller, which adds its own
        // gap.
        const double height = std::max(label.height, value.height);
        block.text(label, x, y + (height - label.height) / 2, width - value.width);
        block.text(value, x + width - value.width, y + (height - value.height) / 2, value.width, Block::Align::right);
        return height;
    }

    Block parties() const
    {
        Block block = contentBlock();
        const double padX = modern() ? 20 : 0;
        const double padTop = modern() ? 20 : 28;
        const double padBottom = padTop;
        // Reserves a point for the minimal style's rules. It is counted at the top and at the
        // bottom below: content 100 high gives 1 + 28 + 100 + 28 + 1 = 158.
        const double ruleTop = minimal() ? 1 : 0;
        const double innerWidth = m_contentWidth - 2 * padX;
        const double datesWidth = 190;
        const double clientWidth = std::max(1.0, innerWidth - 40 - datesWidth);
        const double top = ruleTop + padTop;

        // The two columns go into a block of their own because the background needs their height,
        // yet must be drawn before them to lie behind the text. The inner block carries the
        // mirrored flag as well, so that the columns change sides on a right-to-left page.
        Block content;
        content.width = innerWidth;
        content.mirrored = m_rightToLeft;
        double y = 0;
        const TextBox label = sectionLabel(m_texts(m_estimate ? "PREPARED FOR" : "BILL TO"));
        stack(content, label, 0, y, clientWidth, 7);
        const TextBox name = text(FontWeight::bold, 11, rgb(0x152931), 0, 1.4,
                                  orPlaceholder(m_doc.clientName, m_texts("Client name")), clientWidth);
        stack(content, name, 0, y, clientWidth, 4);
        const std::string postal = postalAddress(m_doc, true);
        const TextBox address = text(FontWeight::regular, 8.5, rgb(0x687587), 0, 1.55,
                                     orPlaceholder(postal, m_texts("Client address")), clientWidth);
        stack(content, address, 0, y, clientWidth, 3);
        const std::string_view email = trimmedView(m_doc.clientEmail);
        if (!email.empty()) {
            const TextBox line = text(FontWeight::regular, 8.5, rgb(0x687587), 0, 1.4, email, clientWidth);
            stack(content, line, 0, y, clientWidth);
        }
        // The client's VAT ID is printed for e-invoices alone; elsewhere the empty view skips the
        // line.
        const std::string_view clientVatId = m_eInvoice ? trimmedView(m_doc.clientVatId) : std::string_view();
        if (!clientVatId.empty()) {
            const TextBox line = text(FontWeight::regular, 8.5, rgb(0x687587), 0, 1.4,
                                      m_texts.format("VAT ID {id}", {{"id", clientVatId}}), clientWidth);
            stack(content, line, 0, y, clientWidth);
        }
        const double clientHeight = y;

        const double datesX = innerWidth - datesWidth;
        double dy = 0;
        // The value is laid out first, as the label gets the width it leaves. It may take 75
        // percent of 190, or 142.5 points, so 47.5 remain for the label at least. `dated` keeps a
        // date on one line by shrinking it, while free text such as a reference wraps instead.
        const auto dateRow = [&](std::string_view labelText, std::string_view valueText, bool dated) {
            const TextBox value =
                dated ? oneLine(FontWeight::semiBold, 8.5, rgb(0x29364A), 0, 1.4, valueText, datesWidth * 0.75)
                      : text(FontWeight::semiBold, 8.5, rgb(0x29364A), 0, 1.4, valueText, datesWidth * 0.75);
            const TextBox rowLabel = text(FontWeight::regular, 8.5, rgb(0x8A96A6), 0, 1.4, labelText,
                                          std::max(1.0, datesWidth - value.width));
            dy += labelValueRow(content, datesX, dy, datesWidth, rowLabel, value) + 7;
        };
        dateRow(m_texts(m_estimate ? "Estimate date" : "Issue date"), m_format.date(m_doc.issueDate), true);
        dateRow(m_texts(m_estimate ? "Valid until" : "Due date"), m_format.date(m_doc.dueDate), true);
        // What a credit note credits or a corrective invoice replaces: the
        // invoice by its number and date.
        if (citesInvoice(m_doc) && !isBlank(m_doc.precedingInvoiceNumber)) {
            // Without a date for the cited invoice its number stands alone, with no trailing
            // comma.
            const std::string cited =
                trimmed(m_doc.precedingInvoiceNumber) +
                (m_doc.precedingInvoiceDate.empty() ? "" : ", " + m_format.date(m_doc.precedingInvoiceDate));
            dateRow(m_texts(isCreditNote(m_doc) ? "Credited invoice" : "Corrected invoice"), cited, false);
        }
        const std::string_view reference = trimmedView(m_doc.reference);
        if (!reference.empty())
            dateRow(m_texts("Reference"), reference, false);
        const std::string_view buyerReference = m_eInvoice ? trimmedView(m_doc.buyerReference) : std::string_view();
        if (!buyerReference.empty())
            dateRow(m_texts("Buyer reference"), buyerReference, false);
        // The date of supply, or the period of the service: German law wants
        // one on every invoice.
        if (!m_estimate && !m_doc.deliveryDate.empty())
            dateRow(m_texts("Date of supply"), m_format.date(m_doc.deliveryDate), true);
        // One end of the period is enough to print the row. With a start alone the text is the
        // date and a dash; trimming removes the space the missing date would leave.
        if (!m_estimate && (!m_doc.servicePeriodStart.empty() || !m_doc.servicePeriodEnd.empty())) {
            const std::string start = m_doc.servicePeriodStart.empty() ? "" : m_format.date(m_doc.servicePeriodStart);
            const std::string end = m_doc.servicePeriodEnd.empty() ? "" : m_format.date(m_doc.servicePeriodEnd);
            dateRow(m_texts("Service period"), trimmed(start + " \u2013 " + end), false);
        }

        // The higher column decides. dy includes the gap of 7 after the last row, so that gap
        // counts here too.
        const double contentHeight = std::max(clientHeight, dy);
        const double boxHeight = ruleTop + padTop + contentHeight + padBottom + ruleTop;
        if (modern())
            block.fill(0, 0, m_contentWidth, boxHeight, rgb(0xF8FBFC), 12);
        if (minimal()) {
            block.fill(0, 0, m_contentWidth, 1, rgb(0xECEFF3));
            block.fill(0, boxHeight - 1, m_contentWidth, 1, rgb(0xECEFF3));
        }
        // The content is moved away here, so anything that depends on it, such as the height, has
        // to be worked out before.
        block.draw(std::move(content), padX, top);
        block.height = boxHeight + (modern() ? 16 : 0);
        return block;
    }

    // A position and width within the content area, before the padding that tableRow takes off on
    // both sides.
    struct Column
    {
        double x;
        double width;
        Block::Align align;
    };
    // Description, quantity, rate, the tax column when rows are taxed at
    // different rates, and the amount; the quantity widens to hold units.
    std::vector<Column> columns() const
    {
        // The description takes what the fixed columns leave. For a content width of 500 with
        // neither units nor tax that is 500 - 268 = 232, and the other columns start at 232, 290
        // and 390. With both it shrinks to 500 - 340 = 160.
        const double qty = m_units ? 80 : 58;
        const double tax = m_taxColumn ? 50 : 0;
        // Offsets are summed before they are added, so the four plain columns
        // sit exactly where they always have.
        const double description = m_contentWidth - (qty + 100 + tax + 110);
        std::vector<Column> cols{{0, description, Block::Align::left},
                                 {description, qty, Block::Align::centre},
                                 {description + qty, 100, Block::Align::right}};
        if (m_taxColumn)
            cols.push_back({description + (qty + 100), tax, Block::Align::centre});
        cols.push_back({description + (qty + 100 + tax), 110, Block::Align::right});
        return cols;
    }

    // `note`, when given, stands under the last cell (a row's own discount).
    Block tableRow(const std::vector<TextBox> &cells, double padY, std::optional<RgbColor> fillColor,
                   RgbColor ruleColor, const std::optional<TextBox> &note = std::nullopt) const
    {
        // Cells are matched to columns by their position, so there must not be more cells than
        // columns, nor may `cells` be empty when there is a note. The padding of 8 on each side
        // must agree with the 16 that cellWidth takes off, or the text would be laid out for
        // another width than it is drawn in.
        const double padX = minimal() ? 0 : 8;
        const std::vector<Column> &cols = m_columns;
        double cellHeight = 0;
        for (const TextBox &cell : cells)
            cellHeight = std::max(cellHeight, cell.height);
        // The note makes the row higher only when the last cell, a gap of 2 and the note together
        // exceed the highest cell: 12 + 2 + 10 = 24 does so beside a description 12 high, but not
        // beside one of 36.
        if (note)
            cellHeight = std::max(cellHeight, cells.back().height + 2 + note->height);
        const double rowHeight = padY + cellHeight + padY;
        Block block = contentBlock();
        if (fillColor)
            block.fill(0, 0, m_contentWidth, rowHeight, *fillColor);
        for (std::size_t i = 0; i < cells.size(); ++i)
            block.text(cells[i], cols[i].x + padX, padY, cols[i].width - 2 * padX, cols[i].align);
        if (note) {
            const Column &last = cols.back();
            block.text(*note, last.x + padX, padY + cells.back().height + 2, last.width - 2 * padX, last.align);
        }
        // The rule lies just below the row's fill and its one point is part of the block's height,
        // so the next row doesn't cover it.
        block.fill(0, rowHeight, m_contentWidth, 1, ruleColor);
        block.height = rowHeight + 1;
        return block;
    }

    // Comparing doubles exactly works because both the stored rates and those asked for come from
    // rowTaxRate with the same arguments. Null means that no cell has been laid out for the rate,
    // which the constructor uses while filling the list. The pointer lasts until the list grows.
    const TextBox *taxCell(double rate) const
    {
        for (const auto &[cellRate, box] : m_taxCells) {
            if (cellRate == rate)
                return &box;
        }
        return nullptr;
    }

    // The width a cell's text is laid out for: the column less the padding tableRow applies, which
    // the minimal style doesn't have.
    double cellWidth(std::size_t column) const { return m_columns[column].width - (minimal() ? 0 : 16); }

    Block tableHeader() const
    {
        const RgbColor color = modern() ? rgb(0xFFFFFF) : rgb(0x738095);
        std::vector<std::string_view> titles{m_texts("DESCRIPTION"), m_texts("QTY"), m_texts("RATE"),
                                             m_texts("AMOUNT")};
        // Puts the tax title between rate and amount, the place columns() gives that column; the
        // two orders must match.
        if (m_taxColumn)
            titles.insert(titles.begin() + 3, m_texts("TAX"));
        std::vector<TextBox> cells;
        for (std::size_t i = 0; i < titles.size(); ++i)
            cells.push_back(text(FontWeight::extraBold, 6.5, color, 0.6, 1.4, titles[i], cellWidth(i)));
        std::optional<RgbColor> fillColor;
        if (m_style == TemplateStyle::classic)
            fillColor = rgb(0xF7FBFC);
        else if (modern())
            fillColor = m_accent;
        return tableRow(cells, 9, fillColor, rgb(0xDCE8ED));
    }

    Block itemRow(const LineItem &item) const
    {
        const RgbColor ink = rgb(0x223A43); // also the tax cells' colour, made in the constructor
        const std::string_view description =
            item.description.empty() ? m_texts("Item") : std::string_view(item.description);
        std::vector<TextBox> cells = {
            text(FontWeight::semiBold, 8.5, ink, 0, 1.4, description, cellWidth(0)),
            oneLine(FontWeight::regular, 8.5, ink, 0, 1.4, quantityCellText(item), cellWidth(1)),
            oneLine(FontWeight::regular, 8.5, ink, 0, 1.4, money(item.rate), cellWidth(2)),
        };
        // The constructor has laid out a cell for the rate of each row whenever there is a tax
        // column, so the lookup finds one and needs no null check.
        if (m_taxColumn)
            cells.push_back(*taxCell(rowTaxRate(item, m_doc.taxRate)));
        // Taken before the amount is added, this is the amount's own column: 3 without a tax
        // column, 4 with one.
        const std::size_t last = cells.size();
        cells.push_back(
            oneLine(FontWeight::regular, 8.5, ink, 0, 1.4, money(rowAmount(item, m_digits)), cellWidth(last)));
        // A row's own discount goes below its amount, as a minus sign and the rate. Rows without
        // one pass no note, and their height doesn't change.
        std::optional<TextBox> note;
        if (item.discountRate > 0)
            note = text(FontWeight::regular, 7.5, rgb(0x8A96A7), 0, 1.4,
                        "\u2212" + m_format.rate(item.discountRate) + " %", cellWidth(last));
        return tableRow(cells, 11, std::nullopt, rgb(0xEDF1F5), note);
    }

    // What the notes column holds, in order; each part is kept whole when
    // the column is carried over to the next page.
    enum class NotesPart
    {
        notes,
        payment,
        taxNote,
        transfer
    };
    // Lists a part under the same condition and in the same order as notesAndTotals draws it.
    // addNotesAndTotals splits the column by position in this list, so a part added or moved here
    // must be changed there as well, or it would be printed twice or lost.
    std::vector<NotesPart> notesParts() const
    {
        std::vector<NotesPart> parts;
        if (!trimmedView(m_doc.notes).empty())
            parts.push_back(NotesPart::notes);
        if (!trimmedView(m_doc.paymentInstructions).empty())
            parts.push_back(NotesPart::payment);
        if (m_eInvoice && !taxNote(m_doc, m_texts).empty())
            parts.push_back(NotesPart::taxNote);
        if (transferDetails())
            parts.push_back(NotesPart::transfer);
        return parts;
    }
    // A QR-bill's payment part carries the account and its own reference:
    // a transfer block beside it would give the document number as one.
    std::optional<PaymentDetails> transferDetails() const
    {
        return m_swissBill ? std::nullopt : paymentDetailsOf(m_doc);
    }
    // What is left of the totals column and a gap of 40: for a content width of 500 that is 240.
    double notesWidth() const { return std::max(1.0, m_contentWidth - 40 - totalsColumnWidth); }
    void notesSection(Block &block, double &y, std::string_view label, std::string_view body) const
    {
        const TextBox heading = sectionLabel(label);
        stack(block, heading, 0, y, notesWidth(), 6);
        const TextBox paragraph = text(FontWeight::regular, 7.5, rgb(0x697688), 0, 1.6, body, notesWidth());
        stack(block, paragraph, 0, y, notesWidth());
    }
    Block transferBlock(const PaymentDetails &details) const
    {
        // The payload is optional, and without one the block has its text rows but no QR code.
        // This text maker picks the face by the weight in the style, so the block can mix weights.
        return paymentBlock(
            details, EpcQrPayload::forDocument(m_doc), notesWidth(),
            [this](const TextStyle &style, std::string_view value, double width) {
                return layoutText(m_faces[static_cast<int>(style.weight)], style, value, width, m_fallback.get());
            },
            m_texts, m_rightToLeft);
    }
    // One part of the notes column on its own, after the part before it.
    Block notesPartBlock(NotesPart part) const
    {
        // Starts 14 points down, the same gap that separates parts within the column, because this
        // block follows another one directly.
        Block block = contentBlock();
        double y = 14;
        switch (part) {
        case NotesPart::notes:
            notesSection(block, y, m_texts("NOTES"), trimmedView(m_doc.notes));
            break;
        case NotesPart::payment:
            notesSection(block, y, m_texts("PAYMENT"), trimmedView(m_doc.paymentInstructions));
            break;
        case NotesPart::taxNote:
            notesSection(block, y, m_texts("TAX NOTE"), taxNote(m_doc, m_texts));
            break;
        case NotesPart::transfer: {
            // Dereferencing is sound because notesParts lists this part only when
            // transferDetails() has a value. The height is read before the block is moved away.
            Block transfer = transferBlock(*transferDetails());
            const double height = transfer.height;
            block.draw(std::move(transfer), 0, y);
            y += height;
            break;
        }
        }
        block.height = y;
        return block;
    }

    // The totals and, beside them, the first `shownParts` parts of the notes
    // column (all of them by default).
    Block notesAndTotals(std::size_t shownParts = std::size_t(-1)) const
    {
        Block block = contentBlock();
        // The rule has 24 points above it; notes and totals both start at 49, another 24 below the
        // rule's single point.
        block.fill(0, 24, m_contentWidth, 1, rgb(0xE4E9EF));
        const double top = 49;
        const double totalsWidth = totalsColumnWidth;

        double y = top;
        std::size_t drawn = 0;
        // Counts a part each time it is asked, so it must be the last condition in the tests
        // below: there a part the document lacks is not counted. With a limit of 1 and no notes,
        // the payment text is the first part and is drawn. The default limit is the largest
        // size_t, which lets all parts through.
        const auto shown = [&] { return drawn++ < shownParts; };
        const auto section = [&](std::string_view label, std::string_view body) {
            notesSection(block, y, label, body);
        };
        const std::string_view notes = trimmedView(m_doc.notes);
        const std::string_view payment = trimmedView(m_doc.paymentInstructions);
        if (!notes.empty() && shown()) {
            section(m_texts("NOTES"), notes);
            y += 14;
        }
        if (!payment.empty() && shown())
            section(m_texts("PAYMENT"), payment);
        // An e-invoice alone prints this note, just as notesParts has it; the text is built before
        // the test and kept for the drawing.
        if (const std::string note = taxNote(m_doc, m_texts); m_eInvoice && !note.empty() && shown()) {
            if (!notes.empty() || !payment.empty())
                y += 14;
            section(m_texts("TAX NOTE"), note);
        }
        if (const std::optional<PaymentDetails> details = transferDetails(); details && shown()) {
            if (!payment.empty())
                y += 14;
            Block transfer = transferBlock(*details);
            const double transferHeight = transfer.height;
            block.draw(std::move(transfer), 0, y);
            y += transferHeight;
        }
        // Measured from the common top, so that it can be compared with the height of the totals
        // column.
        const double notesHeight = y - top;

        const TaxBreakdown breakdown = taxBreakdown(m_doc);
        const Totals &totals = breakdown.totals;
        const double totalsX = m_contentWidth - totalsWidth;
        double ty = top;
        // The value may take 60 percent of the 220 points, or 132, and is shrunk beyond that; the
        // label gets the rest and wraps. Each row leaves 8 points below it.
        const auto plainRow = [&](const std::string &label, const std::string &value) {
            const TextBox valueBox =
                oneLine(FontWeight::semiBold, 8.5, rgb(0x28364A), 0, 1.4, value, totalsWidth * 0.6);
            const TextBox labelBox = text(FontWeight::regular, 8.5, rgb(0x6E7A8C), 0, 1.4, label,
                                          std::max(1.0, totalsWidth - valueBox.width));
            ty += labelValueRow(block, totalsX, ty, totalsWidth, labelBox, valueBox) + 8;
        };
        plainRow(std::string(m_texts("Subtotal")), money(totals.subtotal));
        // A discount rate with an amount of zero still gets its row, but without the minus sign,
        // so no negative zero is printed.
        if (totals.discountRate > 0) {
            const std::string sign = totals.discount != 0 ? "\u2212" : "";
            plainRow(m_texts.format("Discount ({rate}%)", {{"rate", m_format.rate(totals.discountRate)}}),
                     sign + money(totals.discount));
        }
        // The user's own label (such as "VAT") as typed; the default one in
        // the page's language.
        const bool ownLabel = taxLabelOf(m_doc) != defaultTaxLabel;
        const std::string taxLabel = ownLabel ? taxLabelOf(m_doc) : std::string(m_texts("Tax"));
        // Several rates give a row for each, with the amount it was charged on: 20 percent on 100
        // and 5 percent on 40 make two rows, with taxes of 20 and 2. A single rate gives one row,
        // and a single rate of zero none.
        if (breakdown.groups.size() > 1) {
            for (const TaxGroup &group : breakdown.groups)
                plainRow(m_texts.format(
                             "{label} {rate}% on {amount}",
                             {{"label", taxLabel}, {"rate", m_format.rate(group.rate)}, {"amount", money(group.base)}}),
                         money(group.tax));
        } else if (totals.taxRate > 0) {
            // The user's own label is joined with the rate as it stands, while the default one
            // uses a whole phrase that can be translated with the rate in its place.
            plainRow(ownLabel ? taxLabel + " (" + m_format.rate(totals.taxRate) + "%)"
                              : m_texts.format("Tax ({rate}%)", {{"rate", m_format.rate(totals.taxRate)}}),
                     money(totals.tax));
        }
        ty += 4;
        block.fill(totalsX, ty, totalsWidth, 1, rgb(0xDCE8ED));
        // Past the rule's one point and 11 points of space. Together with the 4 above and the gap
        // of 8 after the last row, 24 points separate that row from the total.
        ty += 1 + 11;
        const TextBox totalValue = oneLine(FontWeight::extraBold, 15, minimal() ? rgb(0x152931) : m_accent, 0, 1.4,
                                           money(totals.total), totalsWidth * 0.75);
        const TextBox totalLabel = text(FontWeight::bold, 10, rgb(0x152931), 0, 1.4, m_texts("Total"),
                                        std::max(1.0, totalsWidth - totalValue.width));
        ty += labelValueRow(block, totalsX, ty, totalsWidth, totalLabel, totalValue);

        // The higher of the two columns sets the height. addNotesAndTotals tests this value
        // against the room on the page, so it must cover all that was drawn.
        block.height = top + std::max(notesHeight, ty - top);
        return block;
    }

    Block footer(const std::string &line) const
    {
        // The height follows from the laid-out line, so a number long enough to wrap makes the
        // footer higher; layOut measures two variants for that reason.
        Block block = contentBlock();
        block.fill(0, 0, m_contentWidth, 1, rgb(0xEEF1F5));
        const TextBox box = text(FontWeight::regular, 6.5, rgb(0x9AA5B3), 0, 1.4, line, m_contentWidth);
        block.text(box, 0, 10, m_contentWidth, Block::Align::right);
        block.height = 10 + box.height;
        return block;
    }

    const InvoiceDocument &m_doc;
    TemplateStyle m_style;
    RgbColor m_accent;
    bool m_estimate;
    PageGeometry m_geometry;
    double m_contentWidth;
    const DocumentTexts &m_texts;
    bool m_rightToLeft;
    // Mutable so that the const methods that build blocks can format with it. As formatting may
    // change its state, a layout should stay with one thread.
    mutable LocaleFormat m_format;
    bool m_eInvoice;
    int m_digits;     // an e-invoice's page states its amounts as its XML does
    bool m_taxColumn; // rows are taxed at different rates
    bool m_units;     // some row has a unit
    // Must stay below the width and the flags that columns() reads.
    std::vector<Column> m_columns;
    // Tax rates with their laid-out cells, one for each different rate; filled in the constructor
    // and empty without a tax column.
    std::vector<std::pair<double, TextBox>> m_taxCells;
    // A copy of the trimmed number, or of the default when it is blank. It reads m_doc, which is
    // therefore declared first.
    std::string m_number{orPlaceholder(m_doc.invoiceNumber, defaultInvoiceNumber)};
    // One face for each weight, indexed by the value of FontWeight.
    std::shared_ptr<const FontFace> m_faces[4];
    std::shared_ptr<const FontFallback> m_fallback;
    // Set when the document gets a QR-bill. It then adds the slip at the foot of the last page,
    // removes that page's footer and leaves the transfer block out of the notes.
    std::optional<SwissQrBill> m_swissBill;
    std::shared_ptr<const FontFace> m_swissRegular;
    std::shared_ptr<const FontFace> m_swissBold;
    std::shared_ptr<const PdfImage> m_logo;
};

// Gives the time in UTC as a PDF date, such as "D:20250305101500Z". xmpDate cuts this text at
// fixed places, so the format must not change on its own.
std::string pdfDate(std::chrono::system_clock::time_point at)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
#ifdef _WIN32
    // The two functions take their arguments in opposite order. Both fill the caller's structure
    // instead of a shared one, as plain gmtime would, so threads don't disturb each other.
    gmtime_s(&utc, &seconds);
#else
    gmtime_r(&seconds, &utc);
#endif
    char text[32];
    // The result has 17 characters for a year of four digits, well within the buffer.
    std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &utc);
    return text;
}
} // namespace

// Empties the caches of fonts, layout, images, QR codes and the writer, but leaves the loaded
// faces to clearLoadedFonts, so a caller can drop the one without the other.
void clearCompositionCaches()
{
    FontFace::clearCaches();
    clearLayoutCaches();
    PdfImage::clearCache();
    QrCode::clearCache();
    PdfWriter::clearCache();
}

// Drops the loaded faces and the fallback caches. A layout still at work keeps its own faces,
// since it holds them by shared pointer.
void clearLoadedFonts()
{
    FontFace::clearLoadedFaces();
    FontFallback::clearCaches();
}

ComposedPages layOutDocument(const InvoiceDocument &document, const FontSet &fonts)
{
    // Comes before the layout is constructed, because the constructor already loads fonts and the
    // logo and lays out the tax cells.
    checkTextBudget(document);
    InvoiceLayout layout(document, fonts);
    ComposedPages composed;
    // The pages hold no reference to the layout's lifetime through the images: these are shared
    // pointers, copied out here along with the page size the writer needs.
    composed.pages = layout.layOut();
    composed.images = layout.images();
    const PageGeometry page = geometryOf(document.pageSize);
    composed.pageWidth = page.width;
    composed.pageHeight = page.height;
    return composed;
}

// Must be given the same document the pages were laid out from: title, author and embedded XML
// come from the document, and nothing here compares them with the pages.
std::string writeComposedPdf(const ComposedPages &composed, const InvoiceDocument &document, const Clock &clock,
                             ComposePurpose purpose, WriterMemo *memo)
{
    PdfInfo info;
    const DocumentTexts &texts = DocumentTexts::forLanguage(document.documentLanguage);
    info.title = std::string(texts(isEstimate(document)            ? "Estimate"
                                   : isCreditNote(document)        ? "Credit note"
                                   : isCorrectiveInvoice(document) ? "Corrective invoice"
                                                                   : "Invoice")) +
                 " " + document.invoiceNumber;
    info.author = document.businessName;
    info.creator = "belrino Fennick";
    info.producer = "belrino";
    // The clock is read once, so the document information, the XMP and the embedded file carry the
    // same time.
    info.creationDate = pdfDate(clock.now());
    // At level 0 no time goes into compressing a preview, at the price of a larger file; other
    // purposes use level 6.
    const int streamLevel = purpose == ComposePurpose::preview ? 0 : 6;
    const PdfWriter writer(composed.pageWidth, composed.pageHeight, streamLevel, memo);
    // An XRechnung is XML alone: its page is an ordinary PDF.
    if (isEInvoice(document) && !isXRechnung(document)) {
        // The writer gets a pointer to this local, which lasts until write has returned. The XML
        // is made from the document itself, not from the laid-out pages.
        const PdfArchive archive{writeCii(document)};
        return writer.write(composed.pages, composed.images, info, &archive);
    }
    return writer.write(composed.pages, composed.images, info);
}

// The pages live just long enough to be written; a caller that wants them as well uses
// composeWithPages.
std::string compose(const InvoiceDocument &document, const FontSet &fonts, const Clock &clock, ComposePurpose purpose,
                    WriterMemo *memo)
{
    return writeComposedPdf(layOutDocument(document, fonts), document, clock, purpose, memo);
}

Composition composeWithPages(const InvoiceDocument &document, const FontSet &fonts, const Clock &clock,
                             ComposePurpose purpose, WriterMemo *memo)
{
    // The caller and the PDF share one layout: the bytes are written from the very pages handed
    // back. They are const behind a shared pointer, so they can be passed on without copying.
    auto pages = std::make_shared<const ComposedPages>(layOutDocument(document, fonts));
    // Written before the return statement, which moves the pointer to the pages away.
    std::string pdf = writeComposedPdf(*pages, document, clock, purpose, memo);
    return {std::move(pdf), std::move(pages)};
}

} // namespace fennick
