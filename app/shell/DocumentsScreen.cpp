/*
 * Shows the document register as a searchable table and runs actions on the chosen row.
 * Workspace::changed leads to follow(), which refills the filters and passes the rows to the
 * model; the model's viewChanged then restores the selection and refreshes totals and buttons. The
 * choice is kept as an id in m_chosenId, because rows can move or go. Longer actions are
 * coroutines that copy what they need from the row before the first wait and check a QPointer to
 * the screen afterwards. m_busy disables the row's buttons while an invoice is read for crediting
 * or a payment is recorded.
 */
#include "DocumentsScreen.h"

#include "ClientsScreen.h"
#include "CreditDialog.h"
#include "ItemsScreen.h"
#include "NumberRangesDialog.h"
#include "RecurrenceDialog.h"
#include "RegisterTableModel.h"
#include "core/IsoDate.h"
#include "core/Money.h"
#include "kit/FileDialogRun.h"
#include "kit/LiveText.h"
#include "kit/MaterialIcon.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "register/DocumentStatus.h"
#include "register/RegisterCsv.h"
#include "workspace/AtomicFile.h"
#include "workspace/Workspace.h"

#include <QComboBox>
#include <QCoro/QCoroFuture>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace fennick {

namespace {
// The untranslated text is handed to LiveText together with the translator and serves as both
// label and accessible name. A caller that wants a fuller accessible name sets it again
// afterwards, as the credit and correct buttons do.
QPushButton *actionButton(const Translator &translator, const char *text, const char *name, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    LiveText::setText(button, translator, text);
    LiveText::setAccessibleName(button, translator, text);
    return button;
}

// Returns the box empty, since fillFilters() supplies the entries. It adjusts to its contents
// because those entries change with the register and the language.
QComboBox *filterBox(const Translator &translator, const char *accessible, const char *name, QWidget *parent)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    LiveText::setAccessibleName(box, translator, accessible);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// Amounts are whole minor units, and digits says how many of them are decimals: 12050 with 2
// digits is formatted as 120.5 units of the currency, while with 0 digits the amount is used as it
// is.
QString money(const std::string &currency, std::int64_t amount, int digits)
{
    return QString::fromStdString(formatMoney(currency, double(amount) / std::pow(10.0, digits)));
}

QFileDialog *saveDialog(const QString &title, const QString &filter, const QString &suffix, const QString &name)
{
    auto *dialog = new QFileDialog(nullptr, title);
    dialog->setObjectName(QStringLiteral("documentFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters({filter, QStringLiteral("* (*)")});
    // Added when the user types a name without an ending: "march" becomes "march.csv" if the
    // suffix is "csv".
    dialog->setDefaultSuffix(suffix);
    dialog->selectFile(name);
    return dialog;
}

// Both parameters are taken by value on purpose: a coroutine keeps its parameters in its own
// frame, whereas a reference could dangle once the caller's argument has gone. The write runs on a
// worker so that a slow disk does not block the window.
QCoro::Task<bool> writeWhole(QString path, QByteArray bytes)
{
    auto writing = QtConcurrent::run([path, bytes] { return AtomicFile::write(path, bytes).ok; });
    co_return co_await writing;
}
} // namespace

DocumentsScreen::DocumentsScreen(Workspace &workspace, Translator &translator, const Theme &theme,
                                 TransientMessageBar *messages, QWidget *window)
    : ModalLayer(window), m_workspace(workspace), m_translator(translator), m_theme(theme), m_messages(messages),
      m_model(new RegisterTableModel(translator, this))
{
    setObjectName(QStringLiteral("documentsScreen"));
    LiveText::setAccessibleName(this, translator, "Documents");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);

    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(this);
    heading->setObjectName(QStringLiteral("documentsHeading"));
    LiveText::setText(heading, translator, "Documents");
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    header->addWidget(heading);
    header->addStretch(1);
    // What the register keeps besides documents, each on a screen of its own.
    QPushButton *clients = actionButton(translator, "Clients\u2026", "documentClients", this);
    QPushButton *items = actionButton(translator, "Items\u2026", "documentItems", this);
    QPushButton *ranges = actionButton(translator, "Number ranges\u2026", "documentNumberRanges", this);
    for (QPushButton *button : {clients, items, ranges})
        header->addWidget(button);
    header->addSpacing(8);
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("documentsClose"));
    closeButton->setProperty("iconButton", true);
    closeButton->setIcon(MaterialIcon::icon(QStringLiteral("close"), theme.onSurface));
    closeButton->setIconSize(QSize(24, 24));
    LiveText::setToolTip(closeButton, translator, "Close");
    LiveText::setAccessibleName(closeButton, translator, "Close");
    connect(closeButton, &QToolButton::clicked, this, &ModalLayer::close);
    header->addWidget(closeButton);
    column->addLayout(header);

    auto *filters = new QHBoxLayout;
    filters->setSpacing(8);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("documentSearch"));
    m_search->setClearButtonEnabled(true);
    LiveText::setPlaceholder(m_search, translator, "Search number, client, items or notes");
    LiveText::setAccessibleName(m_search, translator, "Search documents");
    filters->addWidget(m_search, 1);
    m_status = filterBox(translator, "Status", "statusFilter", this);
    m_year = filterBox(translator, "Year", "yearFilter", this);
    m_client = filterBox(translator, "Client", "clientFilter", this);
    filters->addWidget(m_status);
    filters->addWidget(m_year);
    filters->addWidget(m_client);
    column->addLayout(filters);

    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("documentTable"));
    LiveText::setAccessibleName(m_table, translator, "Documents");
    // The model has to be set before the header calls below, which address single columns that do
    // not exist without it. It also has to come before the connection to selectionModel() further
    // down, because setModel() installs a new selection model.
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    // Rows of one height: the view lays out ten thousand without measuring each.
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 12);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Column 1 takes whatever width the others leave, so the table fills the screen without a gap
    // at the right.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setHighlightSections(false);
    // Wide enough for one link; a longer one shows whole in its tooltip.
    m_table->horizontalHeader()->resizeSection(
        int(RegisterColumn::link),
        m_table->fontMetrics().horizontalAdvance(
            translator.tr("Credited by {numbers}", {{QStringLiteral("numbers"), QStringLiteral("CN-0000")}})) +
            24);
    m_table->setSortingEnabled(true);
    column->addWidget(m_table, 1);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("documentsEmpty"));
    LiveText::setText(m_empty, translator, "No documents match.");
    m_empty->setAlignment(Qt::AlignCenter);
    column->addWidget(m_empty);

    m_totals = new QLabel(this);
    m_totals->setObjectName(QStringLiteral("documentTotals"));
    m_totals->setWordWrap(true);
    // Plain text keeps characters such as "<" in the register's data from being read as markup.
    // The range findings below do the same for document numbers.
    m_totals->setTextFormat(Qt::PlainText);
    m_totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    LiveText::setAccessibleName(m_totals, translator, "Totals");
    column->addWidget(m_totals);
    m_rangeFindings = new QLabel(this);
    m_rangeFindings->setObjectName(QStringLiteral("rangeFindings"));
    m_rangeFindings->setWordWrap(true);
    m_rangeFindings->setTextFormat(Qt::PlainText);
    m_rangeFindings->hide();
    column->addWidget(m_rangeFindings);

    auto *actions = new QHBoxLayout;
    actions->setSpacing(8);
    m_open = actionButton(translator, "Open", "documentOpen", this);
    m_copy = actionButton(translator, "Copy", "documentCopy", this);
    m_credit = actionButton(translator, "Credit\u2026", "documentCredit", this);
    // The visible label is short, so the accessible name and the tooltip say what is credited.
    // This replaces the name that actionButton() has just set.
    LiveText::setAccessibleName(m_credit, translator, "Credit this invoice");
    LiveText::setToolTip(m_credit, translator, "Credit this invoice");
    m_correct = actionButton(translator, "Correct", "documentCorrect", this);
    LiveText::setAccessibleName(m_correct, translator, "Correct this invoice");
    LiveText::setToolTip(m_correct, translator, "Correct this invoice");
    m_pay = actionButton(translator, "Record payment\u2026", "documentRecordPayment", this);
    m_sent = actionButton(translator, "Mark sent", "documentMarkSent", this);
    m_pdf = actionButton(translator, "Save PDF\u2026", "documentSavePdf", this);
    m_repeat = actionButton(translator, "Repeat\u2026", "documentRepeat", this);
    QPushButton *csv = actionButton(translator, "Export CSV\u2026", "documentExportCsv", this);
    for (QPushButton *button : {m_open, m_copy, m_credit, m_correct, m_pay, m_sent, m_pdf, m_repeat})
        actions->addWidget(button);
    actions->addStretch(1);
    actions->addWidget(csv);
    column->addLayout(actions);

    connect(m_open, &QPushButton::clicked, this, [this] {
        if (const RegisterRow *row = chosen()) {
            [[maybe_unused]] auto opening = m_workspace.openRegisterDocument(row->id);
            close();
        }
    });
    // click() does nothing on a disabled button, so a double click obeys the same conditions as
    // the Open button, m_busy included.
    connect(m_table, &QTableView::doubleClicked, m_open, &QPushButton::click);
    connect(m_copy, &QPushButton::clicked, this, [this] {
        if (const RegisterRow *row = chosen()) {
            [[maybe_unused]] auto copying = m_workspace.copyRegisterDocument(row->id);
            close();
        }
    });
    // A QCoro task starts at once and runs on when its handle is dropped. The slot can therefore
    // return while the action still waits for its dialog; the variable is there only to hold the
    // returned task.
    connect(m_credit, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto crediting = creditChosen(); });
    connect(m_correct, &QPushButton::clicked, this, [this] {
        if (const RegisterRow *row = chosen()) {
            [[maybe_unused]] auto correcting = m_workspace.correctRegisterDocument(row->id);
            close();
        }
    });
    connect(m_sent, &QPushButton::clicked, this, [this] {
        if (const RegisterRow *row = chosen()) [[maybe_unused]]
            auto marking = m_workspace.markSent(row->id);
    });
    connect(m_pay, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto paying = recordPayment(); });
    connect(m_pdf, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto saving = savePdf(); });
    connect(csv, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto exporting = exportCsv(); });
    connect(m_repeat, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto editing = editRecurrence(); });
    connect(clients, &QPushButton::clicked, this,
            [this] { new ClientsScreen(m_workspace, m_translator, m_theme, m_messages, this->window()); });
    connect(items, &QPushButton::clicked, this,
            [this] { new ItemsScreen(m_workspace, m_translator, m_theme, m_messages, this->window()); });
    connect(ranges, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto editing = editNumberRanges(); });

    connect(m_search, &QLineEdit::textChanged, this, &DocumentsScreen::refilter);
    for (QComboBox *box : {m_status, m_year, m_client})
        connect(box, &QComboBox::currentIndexChanged, this, &DocumentsScreen::refilter);
    // Only the id is remembered. When no row is current it becomes empty, and enableActions() then
    // turns off the buttons that need a document.
    connect(m_table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                const RegisterRow *row = m_model->rowAt(current.row());
                m_chosenId = row ? row->id : std::string();
                enableActions();
            });
    // Runs after the model has rebuilt its view. The selection is settled first, because
    // enableActions() looks at m_chosenId: a document that was filtered out must not stay the
    // target of the buttons.
    connect(m_model, &RegisterTableModel::viewChanged, this, [this] {
        // The chosen document stays chosen while it is in view.
        const int row = m_model->rowOf(m_chosenId);
        if (row >= 0)
            m_table->selectRow(row);
        else
            m_chosenId.clear();
        m_empty->setVisible(m_model->rowCount() == 0);
        showTotals();
        enableActions();
    });
    connect(&workspace, &Workspace::changed, this, &DocumentsScreen::follow);

    // The start-up order matters: the connections above are already in place, so the rows that
    // follow() loads reach the selection, totals and buttons through viewChanged. The sort order,
    // newest issue date first, is chosen before those rows arrive, and open() comes last, when the
    // screen is filled.
    fillFilters();
    m_table->sortByColumn(int(RegisterColumn::issueDate), Qt::DescendingOrder);
    follow();
    open();
}

QWidget *DocumentsScreen::firstFocus() const
{
    return m_search;
}

// A child widget shows its parent wherever it paints nothing, so the whole area is filled to cover
// the window beneath.
void DocumentsScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

// Looks the row up by id on each call. It gives null when nothing is chosen or the register has no
// such row. The pointer belongs to the register, so callers must not keep it across a co_await;
// they copy the id and the values they need.
const RegisterRow *DocumentsScreen::chosen() const
{
    return m_chosenId.empty() ? nullptr : m_workspace.documentRegister().row(m_chosenId);
}

void DocumentsScreen::follow()
{
    const DocumentRegister &reg = m_workspace.documentRegister();
    // The workspace can signal changes that leave the register as it was, and an unchanged
    // revision then saves the reload. Revision 0 does not count as already loaded, so the call
    // from the constructor goes through even when the register still stands at 0.
    if (m_revision == reg.revision() && m_revision != 0)
        return;
    m_revision = reg.revision();
    fillFilters();
    // Today's date is passed along with the rows and is read back through today() for the CSV, so
    // the export uses the same day as the table.
    m_model->setRows(&reg.rows(), todayIsoDate(m_workspace.clock()));
    showRangeFindings();
}

// Checks the issued numbers of each kind against its number range and lists gaps and duplicates
// below the table. A kind without a range is skipped. It works on the whole register rather than
// the filtered view, since a filter would make hidden numbers look like missing ones.
void DocumentsScreen::showRangeFindings()
{
    const DocumentRegister &reg = m_workspace.documentRegister();
    QStringList lines;
    for (const char *kind : {"invoice", "estimate", "creditNote"}) {
        const auto range = reg.numberRange(kind);
        if (!range)
            continue;
        // Drafts may yet be thrown away: only what was issued makes a gap.
        std::vector<NumberedDocument> issued;
        for (const RegisterRow &row : reg.rows()) {
            if (row.kind == kind && row.state != RegisterState::draft)
                issued.push_back({row.number, row.issueDate});
        }
        const RangeFindings findings = findingsInRange(*range, issued);
        for (const auto &[before, after] : findings.gaps) {
            lines << m_translator.tr("Numbers are missing between {before} and {after}.",
                                     {{QStringLiteral("before"), QString::fromStdString(before)},
                                      {QStringLiteral("after"), QString::fromStdString(after)}});
        }
        for (const std::string &number : findings.duplicates) {
            lines << m_translator.tr("The number {number} is used more than once.",
                                     {{QStringLiteral("number"), QString::fromStdString(number)}});
        }
    }
    // Keeps the label from pushing the table off the screen: with nine findings the first six are
    // shown and the sixth ends in an ellipsis. Exactly six are shown without one.
    constexpr int shown = 6;
    if (lines.size() > shown) {
        lines = lines.mid(0, shown);
        lines.back() += QStringLiteral(" \u2026");
    }
    m_rangeFindings->setText(lines.join(QLatin1Char('\n')));
    m_rangeFindings->setVisible(!lines.isEmpty());
}

// Asks for the repeat of an issued invoice and stores it. The guard repeats the conditions of the
// button, because the state is checked again at the moment the action starts.
QCoro::Task<> DocumentsScreen::editRecurrence()
{
    const RegisterRow *row = chosen();
    if (!row || m_busy || row->state != RegisterState::issued || row->kind != "invoice")
        co_return;
    QPointer<DocumentsScreen> self(this);
    const std::string id = row->id;
    std::optional<Recurrence> current;
    // Without a stored repeat, current stays empty and the dialog starts from that.
    if (const auto *repeating = m_workspace.documentRegister().recurrence(id))
        current = repeating->recurrence;
    auto *dialog = new RecurrenceDialog(m_translator, current, window());
    dialog->setLayoutDirection(layoutDirection());
    auto asking = runDialog(dialog);
    const int answer = co_await asking;
    // The answer is copied out before the dialog is handed over for deletion. It is an optional of
    // its own: accepted with a value sets the repeat, accepted without one ends it, which is what
    // the three messages below tell apart.
    const std::optional<Recurrence> chosenRecurrence = dialog->recurrence();
    dialog->deleteLater();
    if (!self || answer != QDialog::Accepted)
        co_return;
    auto setting = m_workspace.setRecurrence(id, chosenRecurrence);
    const bool saved = co_await setting;
    if (!self)
        co_return;
    say(!saved             ? m_translator.tr("The repeat could not be saved.")
        : chosenRecurrence ? m_translator.tr("Repeat saved.")
                           : m_translator.tr("Repeating stopped."));
}

QCoro::Task<> DocumentsScreen::editNumberRanges()
{
    if (m_busy)
        co_return;
    QPointer<DocumentsScreen> self(this);
    auto *dialog = new NumberRangesDialog(m_workspace, m_translator, window());
    dialog->setLayoutDirection(layoutDirection());
    auto asking = runDialog(dialog);
    const int answer = co_await asking;
    const auto ranges = dialog->ranges();
    dialog->deleteLater();
    if (!self || answer != QDialog::Accepted)
        co_return;
    bool saved = true;
    for (const auto &[kind, range] : ranges) {
        // Ranges the user left as they were are not written again.
        if (m_workspace.documentRegister().numberRange(kind) == range)
            continue;
        auto setting = m_workspace.setNumberRange(kind, range);
        // The co_await stands on the left of && so that each changed range is still written after
        // an earlier one failed. If the first fails and the second succeeds, the result is true &&
        // false, and the failure is still reported.
        saved = co_await setting && saved;
        if (!self)
            co_return;
    }
    // The findings depend on the ranges as well as on the rows, so they are worked out again, also
    // when only some of the ranges were saved.
    showRangeFindings();
    say(saved ? m_translator.tr("Number ranges saved.") : m_translator.tr("The number ranges could not be saved."));
}

void DocumentsScreen::fillFilters()
{
    const auto &rows = m_workspace.documentRegister().rows();
    const auto refill = [](QComboBox *box, const QString &all, const QList<QPair<QString, QVariant>> &items) {
        // The choice is carried over by its data, not by its text or position: the text changes
        // with the language, and the position shifts when a year or client is added.
        const QVariant kept = box->currentData();
        // clear() and addItem() would otherwise emit currentIndexChanged and run refilter()
        // against a box that is only half filled.
        const QSignalBlocker blocked(box);
        box->clear();
        // The "all" entry comes first and has an invalid QVariant as data, which refilter() takes
        // as no restriction.
        box->addItem(all, QVariant());
        for (const auto &[text, value] : items)
            box->addItem(text, value);
        const int found = kept.isValid() ? box->findData(kept) : 0;
        box->setCurrentIndex(found >= 0 ? found : 0);
    };
    QList<QPair<QString, QVariant>> statuses;
    for (const DocumentStatus status : allStatuses)
        statuses.append({m_translator.tr(std::string(statusText(status)).c_str()),
                         QString::fromLatin1(statusKey(status).data(), qsizetype(statusKey(status).size()))});
    refill(m_status, m_translator.tr("All statuses"), statuses);
    QList<QPair<QString, QVariant>> years;
    for (const int year : issueYears(rows))
        years.append({QString::number(year), year});
    refill(m_year, m_translator.tr("All years"), years);
    QList<QPair<QString, QVariant>> clients;
    for (const std::string &name : clientNames(rows))
        clients.append({QString::fromStdString(name), QString::fromStdString(name)});
    refill(m_client, m_translator.tr("All clients"), clients);
}

// Builds a fresh filter from the search field and the three boxes and gives it to the model. A box
// on its "all" entry leaves its field unset, so a year filter with the other boxes on "all"
// narrows by year and search text alone.
void DocumentsScreen::refilter()
{
    RegisterFilter filter;
    filter.search = m_search->text().toStdString();
    if (const QVariant key = m_status->currentData(); key.isValid())
        filter.status = statusFromKey(key.toString().toStdString());
    if (const QVariant year = m_year->currentData(); year.isValid())
        filter.year = year.toInt();
    if (const QVariant client = m_client->currentData(); client.isValid())
        filter.client = client.toString().toStdString();
    m_model->setFilter(std::move(filter));
}

// Writes one line for each currency in the current view, so amounts in different currencies are
// not added together.
void DocumentsScreen::showTotals()
{
    QStringList lines;
    for (const CurrencyTotals &sum : m_model->view().totals) {
        lines << m_translator.tr(
            "{currency}: net {net} \u00b7 tax {tax} \u00b7 gross {gross} \u00b7 outstanding {outstanding}",
            {{QStringLiteral("currency"), QString::fromStdString(sum.currency)},
             {QStringLiteral("net"), money(sum.currency, sum.net, sum.digits)},
             {QStringLiteral("tax"), money(sum.currency, sum.tax, sum.digits)},
             {QStringLiteral("gross"), money(sum.currency, sum.gross, sum.digits)},
             {QStringLiteral("outstanding"), money(sum.currency, sum.outstanding, sum.digits)}});
    }
    // A line that starts with a currency code would be laid out left to
    // right in a mirrored screen; the mark gives it the screen's direction.
    if (layoutDirection() == Qt::RightToLeft) {
        for (QString &line : lines)
            line.prepend(QChar(0x200F));
    }
    const QString text = lines.isEmpty() ? m_translator.tr("No invoices in view.") : lines.join(QLatin1Char('\n'));
    m_totals->setText(text);
    // The accessible name stays "Totals", so the figures are given to screen readers as the
    // description.
    m_totals->setAccessibleDescription(text);
}

// Sets each button from the chosen row and m_busy, so it has to run after a change to either.
// issued can be true only with a row, which is why the lines that begin with it may use row->
// without a test of their own.
void DocumentsScreen::enableActions()
{
    const RegisterRow *row = chosen();
    const bool issued = row && row->state == RegisterState::issued;
    m_open->setEnabled(row && !m_busy);
    m_copy->setEnabled(row && !m_busy);
    m_credit->setEnabled(row && Workspace::canCredit(*row) && !m_busy);
    m_correct->setEnabled(row && Workspace::canCorrect(*row) && !m_busy);
    m_pay->setEnabled(issued && row->outstanding() > 0 && !m_busy);
    m_sent->setEnabled(issued && row->sentDate.empty() && !m_busy);
    m_pdf->setEnabled(issued && !m_busy);
    m_repeat->setEnabled(issued && row->kind == "invoice" && !m_busy);
}

// These texts are put together from data and translated at that moment, so they have to be built
// again for the new language. The filters keep their choices, because fillFilters() restores them
// by data.
void DocumentsScreen::changeEvent(QEvent *event)
{
    ModalLayer::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_model->retranslate();
        fillFilters();
        showTotals();
    }
}

void DocumentsScreen::say(const QString &text)
{
    if (m_messages)
        m_messages->showMessage(text);
}

// Asks for a date and an amount, checks both and records the payment in minor units. The row's
// values are read while the dialog is being built; after the wait only the copied id and digits
// are used.
QCoro::Task<> DocumentsScreen::recordPayment()
{
    const RegisterRow *row = chosen();
    if (!row || m_busy)
        co_return;
    QPointer<DocumentsScreen> self(this);
    const std::string id = row->id;
    const int digits = row->digits;
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("paymentDialog"));
    dialog->setWindowTitle(m_translator.tr("Record a payment"));
    auto *form = new QFormLayout(dialog);
    auto *date = new QLineEdit(QString::fromStdString(todayIsoDate(m_workspace.clock())), dialog);
    date->setObjectName(QStringLiteral("paymentDate"));
    date->setAccessibleName(m_translator.tr("Paid on"));
    // Offers the whole outstanding amount, so that paying in full needs no typing. The text is
    // selected below, and typing a part payment replaces it.
    auto *amount = new QLineEdit(QString::fromStdString(minorUnitsText(row->outstanding(), digits)), dialog);
    amount->setObjectName(QStringLiteral("paymentAmount"));
    amount->setAccessibleName(m_translator.tr("Amount"));
    form->addRow(m_translator.tr("Paid on"), date);
    form->addRow(m_translator.tr("Amount") + QStringLiteral(" (") + QString::fromStdString(row->currency) +
                     QLatin1Char(')'),
                 amount);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(m_translator.tr("Record"));
    buttons->button(QDialogButtonBox::Cancel)->setText(m_translator.tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    form->addRow(buttons);
    dialog->setLayoutDirection(layoutDirection());
    amount->selectAll();
    amount->setFocus();
    auto asking = runDialog(dialog);
    const int answer = co_await asking;
    // The fields are children of the dialog, so their text is copied before the dialog is deleted.
    const QString dateText = date->text().trimmed();
    const QString amountText = amount->text();
    dialog->deleteLater();
    if (!self || answer != QDialog::Accepted)
        co_return;
    const auto paidOn = parseIsoDate(dateText.toStdString());
    const auto paid = parseMinorUnits(amountText.toStdString(), digits);
    // The length test insists on the full YYYY-MM-DD form: month and day without leading zeros
    // give eight characters and are refused. The amount must be above zero. With 2 digits,
    // "120.50" stands for 12050 minor units.
    if (!paidOn || dateText.size() != 10 || !paid || *paid <= 0) {
        say(m_translator.tr("Enter the date as YYYY-MM-DD and the amount as a number, such as 120.50."));
        co_return;
    }
    // Set only once the input is accepted, and followed by enableActions() so that the buttons
    // stop taking clicks until the payment is written.
    m_busy = true;
    enableActions();
    auto recording = m_workspace.recordPayment(id, formatIsoDate(*paidOn), *paid);
    const bool recorded = co_await recording;
    if (!self)
        co_return;
    m_busy = false;
    enableActions();
    say(recorded ? m_translator.tr("Payment recorded.") : m_translator.tr("The payment could not be recorded."));
}

// Credits the chosen invoice in two stages: first it reads what is left to credit, with the
// buttons disabled, then it lets the user pick rows from that remainder. The screen closes only
// when the credit note was made.
QCoro::Task<> DocumentsScreen::creditChosen()
{
    const RegisterRow *row = chosen();
    if (!row || !Workspace::canCredit(*row) || m_busy)
        co_return;
    QPointer<DocumentsScreen> self(this);
    const std::string id = row->id;
    m_busy = true;
    enableActions();
    // What earlier credit notes credited is not offered again.
    auto reading = m_workspace.readLeftToCredit(id);
    const std::optional<InvoiceDocument> invoice = co_await reading;
    if (!self)
        co_return;
    // Released before the checks below, so that the early returns do not leave the buttons
    // disabled.
    m_busy = false;
    enableActions();
    if (!invoice) {
        say(m_translator.tr("The invoice could not be read from the register."));
        co_return;
    }
    // The rows come back with the quantity that is left. If none is above zero, an empty choice
    // would be offered, so a message is shown in place of the dialog.
    if (std::none_of(invoice->items.begin(), invoice->items.end(), [](const LineItem &item) { return item.qty > 0; })) {
        say(m_translator.tr("Everything on this invoice is already credited."));
        co_return;
    }
    auto *dialog = new CreditDialog(*invoice, m_translator, window());
    dialog->setLayoutDirection(layoutDirection());
    auto asking = runDialog(dialog);
    const int answer = co_await asking;
    const std::vector<CreditedRow> rows = dialog->creditedRows();
    dialog->deleteLater();
    // Accepting without any credited row is treated like cancelling.
    if (!self || answer != QDialog::Accepted || rows.empty())
        co_return;
    auto crediting = m_workspace.creditRegisterDocument(id, rows);
    const bool made = co_await crediting;
    if (self && made)
        close();
}

QCoro::Task<> DocumentsScreen::exportCsv()
{
    QPointer<DocumentsScreen> self(this);
    // The text is made before the dialog opens, so the file holds the view as it was when the
    // button was pressed, even if the register changes meanwhile. The shown part of the view is
    // passed along, so the filters apply to the export too.
    const QByteArray bytes = QByteArray::fromStdString(
        registerCsv(m_workspace.documentRegister().rows(), m_model->view().shown, m_model->today()));
    auto choosing = runFileDialog(saveDialog(m_translator.tr("Export CSV"), m_translator.tr("CSV files (*.csv)"),
                                             QStringLiteral("csv"), QStringLiteral("documents.csv")));
    const std::optional<QString> path = co_await choosing;
    if (!self || !path)
        co_return;
    auto writing = writeWhole(*path, bytes);
    const bool written = co_await writing;
    if (self)
        say(written ? m_translator.tr("CSV saved.") : m_translator.tr("The CSV could not be saved."));
}

// Saves a copy of the PDF kept for an issued document; nothing is composed anew. The file is read
// before the dialog appears, so a missing PDF is reported before the user has picked a place for
// it.
QCoro::Task<> DocumentsScreen::savePdf()
{
    const RegisterRow *row = chosen();
    if (!row || row->state != RegisterState::issued)
        co_return;
    QPointer<DocumentsScreen> self(this);
    // Taken before the wait, as the row pointer must not be used after it.
    const QString name = QString::fromStdString(row->number).trimmed();
    auto reading = m_workspace.issuedFile(row->id, "pdf");
    const std::optional<QByteArray> bytes = co_await reading;
    if (!self)
        co_return;
    if (!bytes) {
        say(m_translator.tr("The PDF could not be saved."));
        co_return;
    }
    // The document's number becomes the suggested name: "INV-7" gives "INV-7.pdf", and a blank
    // number gives "invoice.pdf".
    auto choosing = runFileDialog(
        saveDialog(m_translator.tr("Save PDF"), m_translator.tr("PDF files (*.pdf)"), QStringLiteral("pdf"),
                   (name.isEmpty() ? QStringLiteral("invoice") : name) + QStringLiteral(".pdf")));
    const std::optional<QString> path = co_await choosing;
    if (!self || !path)
        co_return;
    auto writing = writeWhole(*path, *bytes);
    const bool written = co_await writing;
    if (self)
        say(written ? m_translator.tr("PDF saved.") : m_translator.tr("The PDF could not be saved."));
}

} // namespace fennick
