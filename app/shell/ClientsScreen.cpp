/*
 * Shows the register's clients in a table laid over the window and lets the user edit one, merge
 * two or import a file. Each action is a coroutine that waits for a dialog, the workspace or both,
 * then reports the outcome in the message bar. The actions do not touch the table themselves: the
 * workspace's changed signal leads to fill(), which reloads it when the register's revision has
 * moved. m_busy is shared by all three and keeps a second one from starting while a write is under
 * way. The screen may be closed during a wait, so each action checks that it still exists before
 * going on.
 */
#include "ClientsScreen.h"

#include "ClientDialog.h"
#include "kit/FileDialogRun.h"
#include "kit/LiveText.h"
#include "kit/MaterialIcon.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "workspace/Workspace.h"

#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace fennick {

namespace {
// Puts the reason an import was refused into words for the user. Only the unclosed quote names a
// place, the row taken from import.line; no problem gives an empty text.
QString problemText(const Translator &t, const ClientImport &import)
{
    using Problem = ClientImport::Problem;
    switch (import.problem) {
    case Problem::tooLarge:
        return t.tr("The file is larger than 4 MB: it is not a list of clients.");
    case Problem::notUtf8:
        return t.tr("The file is not UTF-8 text. Save it from the spreadsheet as CSV (UTF-8), or as a vCard.");
    case Problem::notCsv:
        return t.tr("The file cannot be read as CSV: a quoted field is not closed in row {row}.",
                    {{QStringLiteral("row"), QString::number(import.line)}});
    case Problem::noNameColumn:
        return t.tr("The first line must name the columns, one of them Name, Client or Company.");
    case Problem::notVCard:
        return t.tr("The file is not a vCard: a card is not closed with END:VCARD.");
    case Problem::tooMany:
        return t.tr("The file holds more clients than can be imported at once (10,000).");
    case Problem::empty:
        return t.tr("The file holds no client with a name.");
    case Problem::none:
        break;
    }
    return {};
}
} // namespace

// Builds the widgets, connects them, fills the table and only then opens the layer, so that the
// list is already there when the screen appears.
ClientsScreen::ClientsScreen(Workspace &workspace, Translator &translator, const Theme &theme,
                             TransientMessageBar *messages, QWidget *window)
    : ModalLayer(window), m_workspace(workspace), m_translator(translator), m_messages(messages),
      m_table(new QTableWidget(this)), m_empty(new QLabel(this))
{
    setObjectName(QStringLiteral("clientsScreen"));
    LiveText::setAccessibleName(this, translator, "Clients");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(this);
    LiveText::setText(heading, translator, "Clients");
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    header->addWidget(heading);
    header->addStretch(1);
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("clientsClose"));
    closeButton->setProperty("iconButton", true);
    closeButton->setIcon(MaterialIcon::icon(QStringLiteral("close"), theme.onSurface));
    closeButton->setIconSize(QSize(24, 24));
    LiveText::setToolTip(closeButton, translator, "Close");
    LiveText::setAccessibleName(closeButton, translator, "Close");
    connect(closeButton, &QToolButton::clicked, this, &ModalLayer::close);
    header->addWidget(closeButton);
    column->addLayout(header);

    m_table->setObjectName(QStringLiteral("clientTable"));
    LiveText::setAccessibleName(m_table, translator, "Clients");
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({translator.tr("Client name"), translator.tr("City"),
                                        translator.tr("Client email"), translator.tr("Client VAT ID")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all columns, which would otherwise set the first one back to its
    // contents. The name column takes the width the others leave.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    column->addWidget(m_table, 1);
    m_empty->setObjectName(QStringLiteral("clientsEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    LiveText::setText(m_empty, translator,
                      "No clients yet: each invoice issued adds its client, and a CSV or vCard file can be imported.");
    column->addWidget(m_empty);

    auto *actions = new QHBoxLayout;
    m_edit = new QPushButton(translator.tr("Edit\u2026"), this);
    m_edit->setObjectName(QStringLiteral("clientEdit"));
    m_merge = new QPushButton(translator.tr("Merge"), this);
    m_merge->setObjectName(QStringLiteral("clientMerge"));
    m_merge->setToolTip(
        translator.tr("Choose two clients: the first chosen keeps its name and takes what it lacks from the other."));
    auto *import = new QPushButton(translator.tr("Import\u2026"), this);
    import->setObjectName(QStringLiteral("clientImport"));
    actions->addWidget(m_edit);
    actions->addWidget(m_merge);
    actions->addStretch(1);
    actions->addWidget(import);
    column->addLayout(actions);

    // The task object is dropped at once. A QCoro task starts when it is called and runs on
    // without it, so nothing has to hold it.
    connect(m_edit, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto editing = editChosen(); });
    // Goes through the button rather than calling editChosen directly: click() does nothing on a
    // disabled button, so a double click obeys the same conditions.
    connect(m_table, &QTableWidget::cellDoubleClicked, m_edit, &QPushButton::click);
    connect(m_merge, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto merging = mergeChosen(); });
    connect(import, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto importing = importFile(); });
    // Keeps the buttons in step with the selection; Edit needs exactly one row and Merge exactly
    // two.
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this, &ClientsScreen::enableActions);
    connect(&workspace, &Workspace::changed, this, &ClientsScreen::fill);
    fill();
    open();
}

// Fills the whole area with the window colour, so that the screen underneath does not show
// through.
void ClientsScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

// Reloads the table from the register. Row r always holds client r, and the actions rely on this
// when they use a row number as an index into clients().
void ClientsScreen::fill()
{
    const DocumentRegister &reg = m_workspace.documentRegister();
    // An unchanged revision leaves the table and the user's selection alone. Revision 0 never
    // counts as already shown, so the table is filled in that case too.
    if (m_revision == reg.revision() && m_revision != 0)
        return;
    m_revision = reg.revision();
    const auto &clients = reg.clients();
    // The selection goes by row number, and after a change the same row may hold another client.
    m_table->clearSelection();
    m_table->setRowCount(int(clients.size()));
    for (int r = 0; r < int(clients.size()); ++r) {
        const ClientRecord &c = clients[std::size_t(r)];
        // In the order of the column headings set in the constructor; a new column has to be added
        // in both places and in the two counts of 4.
        const std::string texts[] = {c.name, c.city, c.email, c.vatId};
        // The table owns its items and deletes the one a cell held before.
        for (int k = 0; k < 4; ++k)
            m_table->setItem(r, k, new QTableWidgetItem(QString::fromStdString(texts[k])));
    }
    // Just one of the two is visible: the table, or the hint that explains how clients get here.
    m_table->setVisible(!clients.empty());
    m_empty->setVisible(clients.empty());
    enableActions();
}

std::vector<int> ClientsScreen::chosenRows() const
{
    // In the order they were chosen: the first keeps its name in a merge.
    std::vector<int> rows;
    for (const QModelIndex &index : m_table->selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}

// Reads m_busy as well as the selection, so it has to be called again whenever an action ends, not
// just when the selection changes.
void ClientsScreen::enableActions()
{
    const std::size_t chosen = chosenRows().size();
    m_edit->setEnabled(chosen == 1 && !m_busy);
    m_merge->setEnabled(chosen == 2 && !m_busy);
}

void ClientsScreen::say(const QString &text)
{
    // Without a message bar the text is dropped.
    if (m_messages)
        m_messages->showMessage(text);
}

// Edits the one chosen client in a dialog and saves the result. The conditions of the button are
// tested again here, so a call that comes in by another way or during a write ends at once.
QCoro::Task<> ClientsScreen::editChosen()
{
    const std::vector<int> rows = chosenRows();
    if (rows.size() != 1 || m_busy)
        co_return;
    // Turns null when the screen is deleted. After each wait it is tested before any member is
    // used, since this would then point to a destroyed object.
    QPointer<ClientsScreen> self(this);
    auto *dialog =
        new ClientDialog(m_translator, m_workspace.documentRegister().clients()[std::size_t(rows[0])], window());
    dialog->setLayoutDirection(layoutDirection());
    auto asking = runDialog(dialog);
    const int answer = co_await asking;
    const ClientRecord client = dialog->client();
    dialog->deleteLater();
    if (!self || answer != QDialog::Accepted)
        co_return;
    // Set only once there is something to write, and cleared on success and failure alike, or no
    // further action could start.
    m_busy = true;
    auto saving = m_workspace.saveClient(client);
    const bool saved = co_await saving;
    if (!self)
        co_return;
    m_busy = false;
    enableActions();
    say(saved ? m_translator.tr("Client saved.") : m_translator.tr("The client could not be saved."));
}

// Merges the second chosen client into the first. Unlike an edit it asks nothing, so the write
// starts straight from the button.
QCoro::Task<> ClientsScreen::mergeChosen()
{
    const std::vector<int> rows = chosenRows();
    if (rows.size() != 2 || m_busy)
        co_return;
    QPointer<ClientsScreen> self(this);
    const auto &clients = m_workspace.documentRegister().clients();
    m_busy = true;
    // The order matters: rows[0] is the client chosen first, the one whose name the button's tool
    // tip promises to keep. Ids are passed rather than row numbers, which hold only for the table
    // as it is filled now.
    auto merging = m_workspace.mergeClients(clients[std::size_t(rows[0])].id, clients[std::size_t(rows[1])].id);
    const bool merged = co_await merging;
    if (!self)
        co_return;
    m_busy = false;
    enableActions();
    say(merged ? m_translator.tr("Clients merged.") : m_translator.tr("The clients could not be merged."));
}

// Lets the user pick a file, reads it and hands the raw bytes to the workspace, which parses and
// saves them in one step. The result carries both outcomes, and the messages below tell them
// apart.
QCoro::Task<> ClientsScreen::importFile()
{
    if (m_busy)
        co_return;
    QPointer<ClientsScreen> self(this);
    auto *dialog = new QFileDialog(nullptr, m_translator.tr("Import clients"));
    dialog->setObjectName(QStringLiteral("clientFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters(
        {m_translator.tr("CSV or vCard files (*.csv *.vcf *.vcard *.txt)"), QStringLiteral("* (*)")});
    auto choosing = runFileDialog(dialog);
    const std::optional<QString> path = co_await choosing;
    // No path means that the user cancelled, which ends the import without a message.
    if (!self || !path)
        co_return;
    QFile file(*path);
    // One byte past the limit tells a file too large without reading it all.
    QByteArray bytes;
    // An empty result is a failure only if the file also reports an error. A file that is really
    // empty goes on to the import, which judges its content.
    if (!file.open(QIODevice::ReadOnly) ||
        ((bytes = file.read(qint64(ClientImport::maxBytes) + 1)).isEmpty() && file.error() != QFile::NoError)) {
        say(m_translator.tr("The file could not be read."));
        co_return;
    }
    m_busy = true;
    // Greys out Edit and Merge during the import. The import button stays enabled, but a second
    // click ends at the m_busy test at the top.
    enableActions();
    auto importing = m_workspace.importClients(bytes);
    const Workspace::ClientsImported imported = co_await importing;
    if (!self)
        co_return;
    m_busy = false;
    enableActions();
    // Asked before the saved flag, because a file that could not be understood has a more precise
    // reason to give than a failed save.
    if (imported.read.problem != ClientImport::Problem::none) {
        say(problemText(m_translator, imported.read));
        co_return;
    }
    if (!imported.saved) {
        say(m_translator.tr("The clients could not be saved."));
        co_return;
    }
    // With 12 clients read, 5 of them added and 2 skipped, the message says 12 imported and 5 new,
    // then adds that 2 without a name were left out. The second sentence appears only if something
    // was skipped.
    QString text = m_translator.tr("{count} clients imported, {added} of them new.",
                                   {{QStringLiteral("count"), QString::number(imported.read.clients.size())},
                                    {QStringLiteral("added"), QString::number(imported.added)}});
    if (imported.read.skipped > 0)
        text +=
            QLatin1Char(' ') + m_translator.tr("{skipped} without a name were left out.",
                                               {{QStringLiteral("skipped"), QString::number(imported.read.skipped)}});
    say(text);
}

} // namespace fennick
