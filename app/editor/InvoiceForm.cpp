/*
 * Builds the scrolling form that edits the workspace's document and keeps its inputs in step with
 * it. The constructor hands one function per section to StagedFormBuild, which makes them at once
 * or in stages, followed by the totals, banner and buttons as the tail. Inputs write to the
 * document through bindings or callbacks, and Workspace::changed leads to refresh(), which decides
 * from the change flags how much to bring up to date. A refresh may run before the later sections
 * exist, so their members are tested for null. The document section's widgets are used without a
 * test and must be made before the first refresh.
 */
#include "InvoiceForm.h"

#include "AccentSwatches.h"
#include "CurrencyList.h"
#include "DateField.h"
#include "DocumentFormatRow.h"
#include "EInvoiceInputs.h"
#include "FieldCheck.h"
#include "FormTextField.h"
#include "LineItemRow.h"
#include "LogoPicker.h"
#include "NumberReader.h"
#include "SectionCard.h"
#include "SegmentedChoice.h"
#include "StagedFormBuild.h"
#include "SuggestionPopup.h"
#include "TotalsCard.h"
#include "core/Bic.h"
#include "core/DocumentJson.h"
#include "core/EInvoiceFields.h"
#include "core/EpcQrPayload.h"
#include "core/Iban.h"
#include "core/Money.h"
#include "core/SwissQrFields.h"
#include "core/UnicodeText.h"
#include "kit/EnterKey.h"
#include "kit/LiveText.h"
#include "kit/MessageBanner.h"
#include "kit/StatusText.h"
#include "kit/Theme.h"
#include "kit/ThemedIcon.h"
#include "kit/Translator.h"
#include "kit/WheelGuard.h"
#include "preview/PdfExporter.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennick {

namespace {
// The kind choice's segment: invoice, estimate, credit note.
int kindIndex(const InvoiceDocument &doc)
{
    // The numbers follow the order of the labels in documentSection(), whose callback maps them
    // back to a DocumentKind; change all three places together. A document that is neither an
    // estimate nor a credit note shows as segment 0.
    return isEstimate(doc) ? 1 : isCreditNote(doc) ? 2 : 0;
}

// The document keeps its text as UTF-8 in std::string, which is what fromStdString decodes.
QString q(const std::string &text)
{
    return QString::fromStdString(text);
}
} // namespace

InvoiceForm::InvoiceForm(Workspace &workspace, Translator &translator, const Theme &theme, PdfExporter &exporter,
                         QWidget *parent, Build build)
    : QScrollArea(parent), m_workspace(workspace), m_translator(translator), m_theme(theme), m_exporter(exporter)
{
    setObjectName(QStringLiteral("invoiceForm"));
    // The content takes the width of the viewport; with the horizontal bar off, anything wider
    // could not be scrolled to.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The keyboard goes from input to input; the area scrolls to each.
    setFocusPolicy(Qt::NoFocus);
    WheelGuard::install();
    EnterKey::install();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("formContent"));
    // In place before anything is put in it, and every section made inside
    // it: moving a finished tree of widgets restyles each one under it.
    setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(12);

    auto *heading = new QLabel(content);
    heading->setObjectName(QStringLiteral("formHeading"));
    LiveText::setText(heading, translator, "Invoices that look professional");
    heading->setWordWrap(true);
    QFont headingFont = heading->font();
    // Scaled from the label's own font, so the heading keeps its proportion to the rest of the
    // text: 10 pt becomes 17 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.7);
    headingFont.setWeight(QFont::ExtraBold);
    heading->setFont(headingFont);
    column->addWidget(heading);

    m_status = new QLabel(content);
    m_status->setObjectName(QStringLiteral("statusLine"));
    m_status->setProperty("muted", true);
    m_status->setWordWrap(true);
    // Plain text, since a status can hold a file name: with Qt's automatic detection, characters
    // that look like markup would be taken as formatting instead of being shown.
    m_status->setTextFormat(Qt::PlainText);
    LiveText::setAccessibleDescription(m_status, translator, "Save status");
    column->addWidget(m_status);
    m_issuedNote = new QLabel(content);
    m_issuedNote->setObjectName(QStringLiteral("issuedNote"));
    m_issuedNote->setWordWrap(true);
    m_issuedNote->setTextFormat(Qt::PlainText);
    // Stays hidden until showIssuedNote() has something to say.
    m_issuedNote->hide();
    column->addWidget(m_issuedNote);

    // The sections get a layout of their own inside the column. A section made late is still
    // placed above the tail, which goes into m_column directly.
    m_sections = new QVBoxLayout;
    m_sections->setSpacing(12);
    column->addLayout(m_sections);
    m_column = column;

    // The builder gets madeHeight() as a function, not a number, because the height grows with
    // each section made.
    m_build = new StagedFormBuild(this, m_sections, [this] { return madeHeight(); });
    // Listed from top to bottom of the form. documentSection() comes first for a second reason
    // too: syncInputs() and relabel() use its widgets without testing them for null.
    const std::vector<StagedFormBuild::Section> sections = {
        [this] { return documentSection(); }, [this] { return fromSection(); },  [this] { return clientSection(); },
        [this] { return itemsSection(); },    [this] { return ratesSection(); }, [this] { return paymentSection(); },
        [this] { return notesSection(); },    [this] { return styleSection(); }};
    // The tail is kept apart from the sections because it goes into another layout and hands back
    // several widgets instead of one card.
    const auto tail = [this] { return buildTail(); };
    if (build == Build::whole)
        m_build->buildWhole(sections, tail);
    else
        m_build->buildVisibleFirst(sections, tail, [this] { refresh(Workspace::everything); });

    // Connected only after the first widgets are made, so no change signal can reach refresh()
    // before the document section exists. The direct call after it fills what was made; for a
    // staged build, the callback given above refreshes again with everything.
    connect(&workspace, &Workspace::changed, this, &InvoiceForm::refresh);
    refresh(Workspace::everything);
}

// What is made so far, from the top of the form: the column's size is read
// afresh, since a layout not yet shown hands on no invalidation upwards.
int InvoiceForm::madeHeight() const
{
    m_column->invalidate();
    return widget()->sizeHint().height();
}

// The totals, the banner, the buttons and the footer, below the sections.
std::vector<QWidget *> InvoiceForm::buildTail()
{
    // This method sets m_totals along with the banner, busy bar, preview and export button, so the
    // rest of the class tests m_totals alone to learn whether the tail exists. Keep all of them in
    // this one call, or showBanner() would meet a null pointer.
    QWidget *content = widget();
    m_totals = new TotalsCard(m_workspace, m_translator, content);
    m_column->addWidget(m_totals);

    m_banner = new MessageBanner(m_translator, m_theme, content);
    m_column->addWidget(m_banner);
    auto *busy = new QProgressBar(content);
    busy->setObjectName(QStringLiteral("busyIndicator"));
    // The bar is not hidden here: showBanner() sets its visibility from Workspace::busy() on the
    // refresh that follows the build.
    busy->setRange(0, 0); // indeterminate
    busy->setTextVisible(false);
    busy->setMaximumHeight(4);
    LiveText::setAccessibleName(busy, m_translator, "Exporting");
    m_busy = busy;
    m_column->addWidget(m_busy);
    m_preview = new QPushButton(content);
    m_preview->setObjectName(QStringLiteral("formPreviewButton"));
    m_preview->setProperty("outlined", true);
    LiveText::setText(m_preview, m_translator, "Preview");
    LiveText::setAccessibleName(m_preview, m_translator, "Preview");
    ThemedIcon::set(m_preview, QStringLiteral("visibility"), ThemedIcon::Role::primary, 20, m_theme);
    connect(m_preview, &QPushButton::clicked, this, &InvoiceForm::previewRequested);
    m_column->addWidget(m_preview);
    // The exporter makes the button, while its enabled state is governed here, by showBanner().
    m_export = m_exporter.makeButton(this, m_theme, QStringLiteral("formExportButton"));
    m_column->addWidget(m_export);

    auto *footer = new QLabel(content);
    footer->setObjectName(QStringLiteral("formFooter"));
    LiveText::setText(footer, m_translator, "Invoices are made on this device and never uploaded.");
    footer->setProperty("muted", true);
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    m_column->addWidget(footer);
    m_column->addStretch(1);
    // In the order in which they stand in the column, top to bottom.
    return {m_totals, m_banner, m_busy, m_preview, m_export, footer};
}

void InvoiceForm::completeBuild()
{
    m_build->complete();
}

bool InvoiceForm::isComplete() const
{
    return m_build->isComplete();
}

void InvoiceForm::changeEvent(QEvent *event)
{
    // The base class handles the event first, so layoutDirection() and the translations are read
    // afterwards, in their new state.
    QScrollArea::changeEvent(event);
    // The status line and the totals are translated as they are shown.
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::LanguageChange)
        showStatus();
    // A language change can come before the tail is made; the totals are then filled by the
    // refresh that follows the build.
    if (event->type() == QEvent::LanguageChange && m_totals)
        m_totals->refresh();
}

void InvoiceForm::setWide(bool wide)
{
    // Remembered, not just applied, because the preview button may not be made yet.
    // refreshDocument() applies m_wide again once the tail exists.
    m_wide = wide;
    if (m_preview)
        m_preview->setVisible(!wide);
}

void InvoiceForm::edited(Workspace::Edit edit)
{
    // Callers write the new value to the document first and report it afterwards, so whoever
    // reacts to the edit reads the document as it now is.
    m_workspace.markEdited(edit);
}

void InvoiceForm::refresh(Workspace::Changes what)
{
    using Change = Workspace::Change;
    // The changes are flags and may come together. When one of these four is set, the full path is
    // enough by itself, as refreshDocument() also ends with the status and the banner. So values
    // with status runs one pass, while status alone leaves the inputs untouched.
    if (what & (Change::document | Change::values | Change::structure | Change::savedList)) {
        refreshDocument(what);
        return;
    }
    // The draft written or the preview made: the inputs show the document still.
    if (what & Change::status)
        showStatus();
    // Busy alone gets here without touching the status line: only the progress bar, the export
    // button and the banner depend on it.
    if (m_totals && (what & (Change::status | Change::busy)))
        showBanner();
}

void InvoiceForm::refreshDocument(Workspace::Changes what)
{
    // Counts full passes; m_refreshCount.inputSyncs counts those that also went through the
    // inputs, so the two show how often typing spared the inputs a look.
    ++m_refreshCount.full;
    if (what & Workspace::Change::structure)
        syncRows();
    // After an input's own edit only that input's value changed, and it
    // shows it already: the other inputs need no look.
    if (what & Workspace::Change::values)
        syncInputs();
    // Runs on every pass, after the values are in, since the kind of document decides the captions
    // and whether the cited invoice is shown.
    relabel();
    EInvoiceInputs::follow(m_eInvoice, m_workspace);
    const InvoiceDocument &doc = m_workspace.document();
    // Equality here means the block is in the wrong state: hidden (true) while Swiss QR is chosen
    // (true), or shown (false) while it is not (false). isHidden() reads the widget's own flag;
    // isVisible() would also be false whenever a parent is not on screen.
    if (m_swissQrFields && m_swissQrFields->isHidden() == (doc.paymentKind == PaymentKind::swissQr))
        m_swissQrFields->setVisible(doc.paymentKind == PaymentKind::swissQr);
    // Lowercased so that the spelling of a colour makes no difference to the selection: #036EFC
    // and #036efc reach the swatches as the same text.
    if (m_swatches)
        m_swatches->setSelected(q(validAccentColor(doc)).toLower());
    for (DateField *date : {m_creditedDate, m_due, m_periodStart, m_periodEnd})
        date->recheck(); // a date picked elsewhere may put this one right or wrong
    showIssuedNote();
    // Outside syncInputs() on purpose: after an edit that leaves the inputs alone, the amounts
    // still have to follow the document.
    for (LineItemRow *row : m_rows)
        row->refreshAmount();
    // Before the test of m_totals, because the status line is made in the constructor and can be
    // shown at any stage of the build.
    showStatus();
    if (!m_totals)
        return; // the rest is made right after the first frame
    m_totals->refresh();
    showBanner();
    // Applies the width told to setWide(), which may have been called before the button existed.
    m_preview->setVisible(!m_wide);
}

void InvoiceForm::showStatus()
{
    // The status starts at the start side of a mirrored layout too,
    // whatever direction its own letters have (a file name left as it is).
    const Qt::Alignment start =
        (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter;
    // This runs on every refresh, also while the user types, so the alignment and the text are set
    // only when they differ.
    if (m_status->alignment() != start)
        m_status->setAlignment(start);
    // An empty workspace status is replaced by idleStatus(), so the line has something to say
    // between events. Both go through the same translation.
    const QString status =
        StatusText::translated(m_translator, m_workspace.status().isEmpty() ? idleStatus() : m_workspace.status());
    if (m_status->text() != status) {
        m_status->setText(status);
        // The accessible name carries the status itself; the constructor gave the label the
        // description "Save status" to say what it is about.
        m_status->setAccessibleName(status);
    }
}

void InvoiceForm::showBanner()
{
    // Expects the tail to be made; both callers test m_totals first. Without a message the banner
    // is hidden and keeps its last text.
    const auto &message = m_workspace.validationMessage();
    m_banner->setVisible(message.has_value());
    if (message)
        m_banner->setMessage(m_translator.tr(*message)); // the e-invoice checks have translations
    m_busy->setVisible(m_workspace.busy());
    // The same flag shows the bar and disables the button, so an export cannot be started from
    // here while the workspace is busy.
    m_export->setEnabled(!m_workspace.busy());
}

void InvoiceForm::showIssuedNote()
{
    const Workspace::IssuedNote note = m_workspace.issuedNote();
    // Stays empty for a note that is neither issued nor a copy, and the empty text is what hides
    // the label at the end.
    QString text;
    if (note.kind == Workspace::IssuedNote::Kind::issued) {
        // The first ten characters are the yyyy-MM-dd part of an ISO timestamp. Cutting there
        // drops a time and zone that may follow, which the date format would not accept.
        const QDate day = QDate::fromString(note.issuedAt.left(10), Qt::ISODate);
        // Said of the kind issued: a credit note is no invoice to its reader.
        const char *said =
            "Issued on {date}: this invoice stays as it was. Editing it makes a copy under the next number.";
        if (m_workspace.document().documentType == DocumentKind::creditNote)
            said = "Issued on {date}: this credit note stays as it was. Editing it makes a copy under the next number.";
        text = m_translator.tr(said, {{QStringLiteral("date"), QLocale().toString(day, QLocale::ShortFormat)}});
    } else if (note.kind == Workspace::IssuedNote::Kind::copy) {
        text = m_translator.tr("A copy of the issued invoice {number}, under a new number.",
                               {{QStringLiteral("number"), note.number}});
    }
    // The comparison keeps repeated refreshes from setting the same text again. The accessible
    // name has to change together with the text.
    if (m_issuedNote->text() != text) {
        m_issuedNote->setText(text);
        m_issuedNote->setAccessibleName(text);
    }
    m_issuedNote->setVisible(!text.isEmpty());
}

void InvoiceForm::syncInputs()
{
    // Members of the document section are used directly, while those of later sections are tested,
    // as they may not be made yet. The lists m_fields and m_rows need no test: they hold just what
    // exists so far.
    ++m_refreshCount.inputSyncs;
    const InvoiceDocument &doc = m_workspace.document();
    for (FormTextField *field : m_fields)
        field->syncFromDocument();
    for (LineItemRow *row : m_rows)
        row->syncFromDocument();
    m_kind->setSelected(kindIndex(doc));
    m_creditedDate->setValue(doc.precedingInvoiceDate);
    m_currency->showCode(doc.currency);
    m_issue->setValue(doc.issueDate);
    m_due->setValue(doc.dueDate);
    m_delivery->setValue(doc.deliveryDate);
    m_periodStart->setValue(doc.servicePeriodStart);
    m_periodEnd->setValue(doc.servicePeriodEnd);
    // The cast relies on the labels in styleSection() standing in the order of the TemplateStyle
    // values; the payment choice below relies on PaymentKind in the same way.
    if (m_template)
        m_template->setSelected(int(doc.templateStyle));
    if (m_paymentKind)
        m_paymentKind->setSelected(int(doc.paymentKind));
    if (m_documentFormat)
        m_documentFormat->syncFromDocument();
}

// Rows come and go at the end; the rows that stay keep their index and show
// whatever item now stands there.
void InvoiceForm::syncRows()
{
    if (!m_rowList)
        return; // the Items section is not made yet
    // The number of rows is matched to the number of items by working at the end only. From 5 rows
    // to 3 items, the rows with index 4 and then 3 go; from 3 rows to 5 items, rows with index 3
    // and 4 are made. Which item was removed does not matter here, since syncInputs() refills the
    // rows that stay.
    const std::size_t count = m_workspace.document().items.size();
    bool focusLeaves = false;
    while (m_rows.size() > count) {
        LineItemRow *row = m_rows.back();
        m_rows.pop_back();
        // Asked before the row is hidden, because hiding a widget that holds the focus makes Qt
        // move the focus elsewhere. The flag stays set when further rows are removed.
        focusLeaves = focusLeaves || row->isAncestorOf(QApplication::focusWidget());
        // This may run inside the row's own remove button: take it out now,
        // delete it once that signal has returned.
        row->hide();
        // Without a parent the row also leaves the layout of m_rowList at once. From then on
        // nothing but deleteLater() disposes of it, so the two calls belong together.
        row->setParent(nullptr);
        row->deleteLater();
    }
    while (m_rows.size() < count) {
        // The index is the size before the row is added, so it equals the row's place in m_rows
        // and that of its item in the document. The parent comes from the layout, which must
        // already be inside the card.
        auto *row = new LineItemRow(m_workspace, m_translator, m_theme, int(m_rows.size()), m_rowList->parentWidget());
        m_rowList->addWidget(row);
        if (!m_rows.empty())
            followInTabOrder(m_rows.back(), row);
        m_rows.push_back(row);
    }
    // The last row went with the focus (its remove button): the row above,
    // now the last, takes it at the same place.
    if (focusLeaves && !m_rows.empty())
        m_rows.back()->focusRemoveButton();
}

// A row made after the form stands at the end of the keyboard's order: put
// its inputs right after the row above, before "Add item".
void InvoiceForm::followInTabOrder(QWidget *above, QWidget *row)
{
    // When the row above has no input that takes the keyboard focus, there is nothing to follow
    // and the order stays as it is.
    if (QWidget *before = StagedFormBuild::lastTabStop(above))
        StagedFormBuild::placeInTabOrder(before, row);
}

EInvoiceInputs InvoiceForm::eInvoiceInputs()
{
    // The helper is a temporary, made anew for each use. What has to outlast it sits in m_fields
    // and m_eInvoice, the latter being what refreshDocument() passes to EInvoiceInputs::follow().
    return EInvoiceInputs(m_workspace, m_translator, m_fields, m_eInvoice);
}

void InvoiceForm::relabel()
{
    const bool estimate = isEstimate(m_workspace.document());
    const bool credit = isCreditNote(m_workspace.document());
    // Estimate is tested first, then credit note, and anything else is called an invoice. The
    // captions are given in English, as setLabel() translates them, and as string literals, which
    // live as long as the program.
    m_number->setLabel(estimate ? "Estimate number" : credit ? "Credit note number" : "Invoice number");
    const bool corrective = isCorrectiveInvoice(m_workspace.document());
    // The same pair of inputs serves both cases. A corrective invoice names the invoice it
    // corrects, a credit note the one it credits, and the corrective wording wins if both should
    // hold.
    m_credited->setVisible(credit || corrective);
    m_creditedNumber->setLabel(corrective ? "Corrected invoice no." : "Credited invoice no.");
    m_creditedDate->setLabel(corrective ? "Corrected invoice date" : "Credited invoice date");
    m_issue->setLabel(estimate ? "Estimate date" : "Issue date");
    m_due->setLabel(estimate ? "Valid until" : "Due date");
    // The client section may come later in a staged build. It starts with the title "Bill to", and
    // the refresh after the build puts that right for an estimate.
    if (m_client)
        m_client->setTitle(estimate ? "Prepared for" : "Bill to");
}

// Every text input of the form is made here.
FormTextField *InvoiceForm::textField(QWidget *parent, const char *label, TextBinding binding, int maxLength, int lines,
                                      FormTextField::Keyboard keyboard, const QString &hint)
{
    auto *input = new FormTextField(m_translator, label, hint, maxLength, lines, keyboard, std::move(binding), parent);
    // Being in m_fields is what makes syncInputs() reach an input. Nothing is taken out of the
    // list again, so an input made here must live as long as the form; line item rows, which come
    // and go, sync their own.
    m_fields.push_back(input);
    return input;
}

FormTextField *InvoiceForm::textField(QWidget *parent, const char *label, std::string InvoiceDocument::*field,
                                      int maxLength, int lines, FormTextField::Keyboard keyboard)
{
    // The pointer to member names the field once for both its binding and its check, so they
    // cannot be about different fields. Where FieldCheck has no check for the field, the returned
    // function is empty and none is set.
    FormTextField *input = textField(parent, label, TextBinding::text(m_workspace, field), maxLength, lines, keyboard);
    if (FieldCheck::Check check = FieldCheck::forField(m_workspace, m_translator, field))
        input->setCheck(std::move(check));
    return input;
}

// Empty for 0, with the hint "0" (not translated).
FormTextField *InvoiceForm::percentField(QWidget *parent, const char *label, double InvoiceDocument::*field)
{
    // One reader supplies both the binding and the check, with the same upper limit, so what is
    // stored and what is complained about rest on the same reading of the number.
    const NumberReader reader(m_workspace, m_translator);
    FormTextField *input = textField(parent, label, reader.binding(m_workspace, field, maxPercent), 32, 1,
                                     FormTextField::Keyboard::decimal, QString(QLatin1Char('0')));
    input->setCheck(reader.check(maxPercent));
    return input;
}

SectionCard *InvoiceForm::documentSection()
{
    Translator &t = m_translator;
    const InvoiceDocument &doc = m_workspace.document();
    auto *card = new SectionCard(t, "Document", widget());
    card->setObjectName(QStringLiteral("sectionDocument"));
    m_kind = new SegmentedChoice(
        t, {"Invoice", "Estimate", "Credit note"}, kindIndex(doc),
        [this](int index) {
            // The reverse of kindIndex(): 1 gives an estimate, 2 a credit note, anything else an
            // invoice.
            m_workspace.document().documentType = index == 1   ? DocumentKind::estimate
                                                  : index == 2 ? DocumentKind::creditNote
                                                               : DocumentKind::invoice;
            edited(Workspace::Edit::step); // relabels; every value stays
        },
        card);
    m_kind->setObjectName(QStringLiteral("kindSwitch"));
    card->body()->addWidget(m_kind);
    m_number = textField(card, "Invoice number", &InvoiceDocument::invoiceNumber, 60, 1, FormTextField::Keyboard::text);
    m_number->setObjectName(QStringLiteral("fieldInvoiceNumber"));
    card->body()->addWidget(m_number);
    // The invoice a credit note credits, which it must cite.
    m_credited = new QWidget(card);
    m_credited->setObjectName(QStringLiteral("creditedInvoice"));
    auto *credited = new QHBoxLayout(m_credited);
    credited->setContentsMargins(0, 0, 0, 0);
    credited->setSpacing(12);
    m_creditedNumber = textField(m_credited, "Credited invoice no.", &InvoiceDocument::precedingInvoiceNumber,
                                 int(maxPrecedingNumberLength), 1, FormTextField::Keyboard::text);
    m_creditedNumber->setObjectName(QStringLiteral("fieldPrecedingInvoiceNumber"));
    credited->addWidget(m_creditedNumber, 1);
    m_creditedDate =
        new DateField(t, m_theme, "Credited invoice date", doc.precedingInvoiceDate,
                      TextBinding::picked(m_workspace, &InvoiceDocument::precedingInvoiceDate), m_credited);
    m_creditedDate->setClearable(t);
    m_creditedDate->setObjectName(QStringLiteral("fieldPrecedingInvoiceDate"));
    credited->addWidget(m_creditedDate, 1);
    // Only the state at the start; relabel() decides it again on each refresh of the document.
    m_credited->setVisible(citesInvoice(doc));
    card->body()->addWidget(m_credited);

    auto *currencyLabel = new QLabel(card);
    currencyLabel->setProperty("muted", true);
    LiveText::setText(currencyLabel, t, "Currency");
    card->body()->addWidget(currencyLabel);
    // Like the dates, the list is given its starting value and a binding to the same member. The
    // binding carries picks to the document, while changes made elsewhere arrive through
    // syncInputs().
    m_currency = new CurrencyList(doc.currency, TextBinding::picked(m_workspace, &InvoiceDocument::currency), card);
    m_currency->setObjectName(QStringLiteral("currencyList"));
    LiveText::setAccessibleName(m_currency, t, "Currency");
    currencyLabel->setBuddy(m_currency);
    card->body()->addWidget(m_currency);

    auto *dates = new QHBoxLayout;
    dates->setSpacing(12);
    m_issue = new DateField(t, m_theme, "Issue date", doc.issueDate,
                            TextBinding::picked(m_workspace, &InvoiceDocument::issueDate), card);
    m_issue->setObjectName(QStringLiteral("fieldIssueDate"));
    m_due = new DateField(t, m_theme, "Due date", doc.dueDate,
                          TextBinding::picked(m_workspace, &InvoiceDocument::dueDate), card);
    m_due->setObjectName(QStringLiteral("fieldDueDate"));
    dates->addWidget(m_issue, 1);
    dates->addWidget(m_due, 1);
    card->body()->addLayout(dates);
    // When the goods went or the work was done: one date, or a period.
    const auto optionalDate = [&](const char *label, std::string InvoiceDocument::*member, const char *name) {
        // The start value and the binding come from the one member pointer, so a date cannot show
        // one field and write another. Capturing by reference is fine because the helper is used
        // only within this method.
        auto *field = new DateField(t, m_theme, label, doc.*member, TextBinding::picked(m_workspace, member), card);
        field->setClearable(t);
        field->setObjectName(QString::fromLatin1(name));
        return field;
    };
    m_delivery = optionalDate("Date of supply (optional)", &InvoiceDocument::deliveryDate, "fieldDeliveryDate");
    m_periodStart =
        optionalDate("Service period from", &InvoiceDocument::servicePeriodStart, "fieldServicePeriodStart");
    m_periodEnd = optionalDate("Service period until", &InvoiceDocument::servicePeriodEnd, "fieldServicePeriodEnd");
    // By the stored keys the export's checks name.
    const auto checkOf = [this](const char *key) { return FieldCheck::forKey(m_workspace, m_translator, key); };
    // These four dates are the ones refreshDocument() rechecks, since their verdict can depend on
    // another date: a period's end may turn wrong when its start is moved. A date given a check
    // here belongs in that list too.
    m_due->setCheck(checkOf("dueDate"));
    m_periodStart->setCheck(checkOf("servicePeriodStart"));
    m_periodEnd->setCheck(checkOf("servicePeriodEnd"));
    m_creditedDate->setCheck(checkOf("precedingInvoiceDate"));
    card->body()->addWidget(m_delivery);
    auto *period = new QHBoxLayout;
    period->setSpacing(12);
    period->addWidget(m_periodStart, 1);
    period->addWidget(m_periodEnd, 1);
    card->body()->addLayout(period);
    auto *reference =
        textField(card, "Reference / PO (optional)", &InvoiceDocument::reference, 80, 1, FormTextField::Keyboard::text);
    reference->setObjectName(QStringLiteral("fieldReference"));
    card->body()->addWidget(reference);
    card->body()->addWidget(eInvoiceInputs().eInvoiceSwitch(card)); // shown for invoices only
    return card;
}

SectionCard *InvoiceForm::fromSection()
{
    auto *card = new SectionCard(m_translator, "From", widget());
    card->setObjectName(QStringLiteral("sectionFrom"));
    using Keyboard = FormTextField::Keyboard;
    // The parts are functions, so the builder can make the inputs one by one, and the card may be
    // returned before they exist. They capture the card pointer by value because they can run
    // after this method has ended.
    m_build->addParts(
        card, {
                  fieldPart(card, "Business name", &InvoiceDocument::businessName, 120, 1, Keyboard::text),
                  fieldPart(card, "Email", &InvoiceDocument::businessEmail, 120, 1, Keyboard::email),
                  fieldPart(card, "Phone", &InvoiceDocument::businessPhone, 60, 1, Keyboard::phone),
                  fieldPart(card, "Address", &InvoiceDocument::businessAddress, 300, 3, Keyboard::text),
                  [this, card] { return eInvoiceInputs().businessFields(card); },
                  fieldPart(card, "Tax ID (optional)", &InvoiceDocument::businessTaxId, 80, 1, Keyboard::text),
                  [this, card] { return new LogoPicker(m_workspace, m_translator, m_exporter.messages(), card); },
              });
    return card;
}

SectionCard *InvoiceForm::clientSection()
{
    // Kept as a member, unlike most other cards, because relabel() changes its title with the kind
    // of document.
    m_client = new SectionCard(m_translator, "Bill to", widget());
    m_client->setObjectName(QStringLiteral("sectionClient"));
    SectionCard *card = m_client;
    using Keyboard = FormTextField::Keyboard;
    m_build->addParts(card,
                      {
                          [this, card] {
                              // Written out instead of using fieldPart(), because the suggestions
                              // have to be attached to the input as soon as it is made.
                              FormTextField *name = textField(card, "Client name", &InvoiceDocument::clientName, 120, 1,
                                                              FormTextField::Keyboard::text);
                              SuggestionPopup::forClients(name->input(), m_workspace);
                              return name;
                          },
                          fieldPart(card, "Client email", &InvoiceDocument::clientEmail, 120, 1, Keyboard::email),
                          fieldPart(card, "Client address", &InvoiceDocument::clientAddress, 300, 3, Keyboard::text),
                          [this, card] { return eInvoiceInputs().clientFields(card); },
                      });
    return m_client;
}

std::function<QWidget *()> InvoiceForm::fieldPart(SectionCard *card, const char *label,
                                                  std::string InvoiceDocument::*field, int maxLength, int lines,
                                                  FormTextField::Keyboard keyboard)
{
    // Makes nothing yet, only packs the arguments. They are copied, but the label is copied as a
    // pointer, so it has to be a string literal or something that lives as long.
    return [=, this] { return textField(card, label, field, maxLength, lines, keyboard); };
}

SectionCard *InvoiceForm::itemsSection()
{
    auto *card = new SectionCard(m_translator, "Items", widget());
    card->setObjectName(QStringLiteral("sectionItems"));
    m_rowList = new QVBoxLayout;
    m_rowList->setSpacing(10);
    // The layout goes into the card before syncRows() runs: the rows take
    // m_rowList->parentWidget() as their parent, and a layout that stands alone has none.
    card->body()->addLayout(m_rowList);
    // Until m_rowList is set, syncRows() returns at once, so this call makes the rows for items
    // the document already has. The "Add item" button is made after them and so follows them in
    // the keyboard's order.
    syncRows();
    auto *add = new QToolButton(card);
    add->setObjectName(QStringLiteral("addItem"));
    add->setProperty("textButton", true);
    add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ThemedIcon::set(add, QStringLiteral("add"), ThemedIcon::Role::primary, 20, m_theme);
    LiveText::setText(add, m_translator, "Add item");
    LiveText::setAccessibleName(add, m_translator, "Add item");
    connect(add, &QToolButton::clicked, this, [this] {
        // Rows are added only by syncRows(), when the workspace reports a changed structure, so
        // the count tells whether the click brought one. From 3 rows to 4, the fourth gets the
        // focus; if it is still 3, the focus stays where it was.
        const std::size_t before = m_rows.size();
        m_workspace.addItem();
        // The new row is where the typing goes next; the button has moved
        // down, maybe out of view.
        if (m_rows.size() > before) {
            m_rows.back()->descriptionInput()->setFocus(Qt::TabFocusReason);
            // With margins of 0 the area scrolls just far enough to show the row, and not at all
            // when it is in view already.
            ensureWidgetVisible(m_rows.back(), 0, 0);
        }
    });
    // The alignment keeps the button at its natural width, on the side where reading starts, also
    // in a mirrored layout.
    card->body()->addWidget(add, 0, Qt::AlignLeading);
    return card;
}

SectionCard *InvoiceForm::ratesSection()
{
    auto *card = new SectionCard(m_translator, "Discount and tax", widget());
    card->setObjectName(QStringLiteral("sectionRates"));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *discount = percentField(card, "Discount %", &InvoiceDocument::discountRate);
    discount->setObjectName(QStringLiteral("fieldDiscount"));
    auto *tax = percentField(card, "Tax %", &InvoiceDocument::taxRate);
    tax->setObjectName(QStringLiteral("fieldTax"));
    // Stored only when it is not the "Tax" every document starts with.
    auto *label =
        textField(card, "Tax label",
                  {m_workspace, [this]() -> std::string & { return m_workspace.document().taxLabel; },
                   [](const QString &text) {
                       // This conversion and the next one are a pair. Typed blanks trim to nothing
                       // and are stored as the default label, which is shown as an empty input
                       // again; "  VAT " is stored as "VAT" and shown as such. Changing one
                       // without the other would make the input disagree with the document.
                       const std::string label = trimmed(text.toStdString());
                       return label.empty() ? std::string(defaultTaxLabel) : label;
                   },
                   [](const std::string &stored) { return stored == defaultTaxLabel ? QString() : q(stored); }},
                  int(maxTaxLabelLength), 1, FormTextField::Keyboard::text, QStringLiteral("Tax"));
    label->setObjectName(QStringLiteral("fieldTaxLabel"));
    // What the page prints when the label is left empty.
    LiveText::setPlaceholder(label->input(), m_translator, "Tax");
    row->addWidget(discount, 1);
    row->addWidget(tax, 1);
    row->addWidget(label, 1);
    card->body()->addLayout(row);
    card->body()->addWidget(eInvoiceInputs().taxCategoryFields(card));
    return card;
}

SectionCard *InvoiceForm::paymentSection()
{
    auto *card = new SectionCard(m_translator, "Payment", widget());
    card->setObjectName(QStringLiteral("sectionPayment"));
    m_paymentKind = new SegmentedChoice(
        m_translator, {"Bank transfer", "Swiss QR-bill"}, int(m_workspace.document().paymentKind),
        [this](int index) {
            // The cast needs the segments in the order of the PaymentKind values. The callback
            // only stores the choice; the Swiss fields appear when refreshDocument() next compares
            // it with their state.
            m_workspace.document().paymentKind = PaymentKind(index);
            edited(Workspace::Edit::step);
        },
        card);
    m_paymentKind->setObjectName(QStringLiteral("paymentKindSwitch"));
    card->body()->addWidget(m_paymentKind);
    // The helper below captures these two by reference, so they say where its next input goes:
    // first the card itself, later the Swiss block.
    QWidget *fieldParent = card;
    QVBoxLayout *fieldLayout = card->body();
    // `stored` is what a typed text becomes in the document.
    const auto field = [&](const char *label, const char *hint, int maxLength, const char *name,
                           std::string InvoiceDocument::*member, std::string (*stored)(const QString &)) {
        // The length limit is for the text as typed, while `stored` shapes what reaches the
        // document. An IBAN of 34 characters makes nine groups of four or fewer, with 8 blanks
        // between them, hence its limit of 42. `stored` is a plain function pointer, so a lambda
        // passed for it cannot capture anything.
        FormTextField *input = textField(fieldParent, label, TextBinding::text(m_workspace, member, stored), maxLength,
                                         1, FormTextField::Keyboard::text);
        // Without a hint the placeholder stays empty, as textField() was given none either.
        if (hint)
            LiveText::setPlaceholder(input->input(), m_translator, hint);
        if (FieldCheck::Check check = FieldCheck::forField(m_workspace, m_translator, member))
            input->setCheck(std::move(check));
        input->setObjectName(QLatin1String(name));
        fieldLayout->addWidget(input);
    };
    const auto asTyped = TextBinding::asTyped;
    // At most what the payment QR code carries of the name and the reference.
    field("Payee name", "Defaults to the business name", int(EpcQrPayload::maxNameCharacters), "fieldPayeeName",
          &InvoiceDocument::payeeName, asTyped);
    // The longest IBAN has 34 characters; room for the blanks of groups of four.
    field("IBAN", nullptr, 42, "fieldIban", &InvoiceDocument::iban,
          [](const QString &text) { return Iban::compact(text.toStdString()); });
    field("BIC", nullptr, 14, "fieldBic", &InvoiceDocument::bic,
          [](const QString &text) { return Bic::compact(text.toStdString()); });
    field("Payment reference", "Defaults to the document number", int(EpcQrPayload::maxRemittanceCharacters),
          "fieldPaymentReference", &InvoiceDocument::paymentReference, asTyped);

    // What the QR-bill asks beyond the transfer; the postcode, town and
    // country of both parties show in their sections while it is chosen.
    m_swissQrFields = new QWidget(card);
    m_swissQrFields->setObjectName(QStringLiteral("swissQrFields"));
    auto *swiss = new QVBoxLayout(m_swissQrFields);
    swiss->setContentsMargins(0, 0, 0, 0);
    // The same spacing as the card, so the inputs of the inner block continue the column without a
    // visible break.
    swiss->setSpacing(card->body()->spacing());
    // From here on `field` puts its inputs into the Swiss block, which can then be shown or hidden
    // as one. They are in m_fields like the others, so they follow the document while hidden and
    // are up to date when they appear.
    fieldParent = m_swissQrFields;
    fieldLayout = swiss;
    field("QR or creditor reference", "27 digits with a QR-IBAN, RF… with an IBAN, or none", int(maxQrReferenceLength),
          "fieldQrReference", &InvoiceDocument::qrReference, asTyped);
    field("Message", nullptr, int(maxQrMessageLength), "fieldQrMessage", &InvoiceDocument::qrMessage, asTyped);
    field("Billing information", "Optional, such as //S1/10/…", int(maxQrBillingInformationLength),
          "fieldQrBillingInformation", &InvoiceDocument::qrBillingInformation, asTyped);
    field("Your street", nullptr, int(maxStreetLength), "fieldBusinessStreet", &InvoiceDocument::businessStreet,
          asTyped);
    field("Your building number", nullptr, int(maxBuildingNumberLength), "fieldBusinessBuildingNumber",
          &InvoiceDocument::businessBuildingNumber, asTyped);
    field("Client street", nullptr, int(maxStreetLength), "fieldClientStreet", &InvoiceDocument::clientStreet, asTyped);
    field("Client building number", nullptr, int(maxBuildingNumberLength), "fieldClientBuildingNumber",
          &InvoiceDocument::clientBuildingNumber, asTyped);
    card->body()->addWidget(m_swissQrFields);
    // The starting state; after that refreshDocument() changes it when the payment kind does.
    m_swissQrFields->setVisible(m_workspace.document().paymentKind == PaymentKind::swissQr);
    return card;
}

SectionCard *InvoiceForm::notesSection()
{
    auto *card = new SectionCard(m_translator, "Notes and payment", widget());
    card->setObjectName(QStringLiteral("sectionNotes"));
    // Neither input needs a member: textField() has put both into m_fields, and nothing else in
    // the form addresses them singly.
    card->body()->addWidget(textField(card, "Notes", &InvoiceDocument::notes, 600, 2, FormTextField::Keyboard::text));
    card->body()->addWidget(textField(card, "Payment instructions", &InvoiceDocument::paymentInstructions, 600, 2,
                                      FormTextField::Keyboard::text));
    return card;
}

SectionCard *InvoiceForm::styleSection()
{
    const InvoiceDocument &doc = m_workspace.document();
    auto *card = new SectionCard(m_translator, "Style", widget());
    card->setObjectName(QStringLiteral("sectionStyle"));
    m_template = new SegmentedChoice(
        m_translator, {"Classic", "Modern", "Minimal"}, int(doc.templateStyle),
        [this](int index) {
            // The index is the TemplateStyle value itself, so the labels have to keep the order of
            // that enum.
            m_workspace.document().templateStyle = TemplateStyle(index);
            edited(Workspace::Edit::step);
        },
        card);
    m_template->setObjectName(QStringLiteral("templateSwitch"));
    card->body()->addWidget(m_template);
    m_swatches = new AccentSwatches(
        m_theme, m_translator,
        [this](const QString &hex) {
            // Reported as a structure edit, unlike the segment choices with their step, because
            // another input on this card shows the same value.
            m_workspace.document().accentColor = hex.toStdString();
            // The hex input shows the picked colour.
            m_workspace.markEdited(Workspace::Edit::structure);
        },
        card);
    card->body()->addWidget(m_swatches);
    const QString defaultAccent = QStringLiteral("#036efc"); // a hint, not translated
    // Seven characters fit a # and six digits, as in #036efc. The input shows the stored text,
    // also one that is no colour yet, while the swatches are given what validAccentColor() makes
    // of it. This form of textField() sets no check.
    auto *hex = textField(card, "Accent colour (hex)",
                          TextBinding::text(m_workspace, &InvoiceDocument::accentColor, TextBinding::trimmedText), 7, 1,
                          FormTextField::Keyboard::text, defaultAccent);
    hex->setObjectName(QStringLiteral("fieldAccent"));
    card->body()->addWidget(hex);
    // The row reports its edits through the callback as a step, like the choices above, and takes
    // changes made elsewhere through syncInputs().
    m_documentFormat = new DocumentFormatRow(
        m_workspace, m_translator, [this] { edited(Workspace::Edit::step); }, card);
    card->body()->addWidget(m_documentFormat);
    return card;
}

} // namespace fennick
