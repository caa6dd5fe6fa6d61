/*
 * Lists the register's catalogue items in a read-only table over the window and lets the user edit
 * one or import many from CSV. The table is a copy: fill() rebuilds it when the workspace reports
 * a change and the register's revision has moved, in the register's own order, which editChosen()
 * relies on to turn a row into an item. Editing and importing are coroutines that wait for a
 * dialog, then for the workspace, and report through say(). m_busy is set while the workspace
 * works, and both turn a new request away during that time.
 */
#include "ItemsScreen.h"

#include "ItemDialog.h"
#include "core/Money.h"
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
// Puts a failed import into a sentence for the user. The empty string belongs to none, which
// importFile() rules out before it calls. There is no default case, so a compiler that checks enum
// switches can point at a Problem added later.
QString problemText(const Translator &t, const ItemImport &import)
{
    using Problem = ItemImport::Problem;
    switch (import.problem) {
    case Problem::tooLarge:
        return t.tr("The file is larger than 4 MB: it is not a list of items.");
    case Problem::notUtf8:
        return t.tr("The file is not UTF-8 text. Save it from the spreadsheet as CSV (UTF-8).");
    case Problem::notCsv:
        return t.tr("The file cannot be read as CSV: a quoted field is not closed in row {row}.",
                    {{QStringLiteral("row"), QString::number(import.line)}});
    case Problem::noDescriptionColumn:
        return t.tr("The first line must name the columns, one of them Description.");
    case Problem::tooMany:
        return t.tr("The file holds more items than can be imported at once (10,000).");
    case Problem::empty:
        return t.tr("The file holds no item with a description.");
    case Problem::none:
        break;
    }
    return {};
}
} // namespace

ItemsScreen::ItemsScreen(Workspace &workspace, Translator &translator, const Theme &theme,
                         TransientMessageBar *messages, QWidget *window)
    : ModalLayer(window), m_workspace(workspace), m_translator(translator), m_messages(messages),
      m_table(new QTableWidget(this)), m_empty(new QLabel(this))
{
    setObjectName(QStringLiteral("itemsScreen"));
    LiveText::setAccessibleName(this, translator, "Items");
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *heading = new QLabel(this);
    LiveText::setText(heading, translator, "Items");
    QFont headingFont = heading->font();
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setWeight(QFont::Bold);
    heading->setFont(headingFont);
    header->addWidget(heading);
    header->addStretch(1);
    auto *closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("itemsClose"));
    closeButton->setProperty("iconButton", true);
    closeButton->setIcon(MaterialIcon::icon(QStringLiteral("close"), theme.onSurface));
    closeButton->setIconSize(QSize(24, 24));
    LiveText::setToolTip(closeButton, translator, "Close");
    LiveText::setAccessibleName(closeButton, translator, "Close");
    connect(closeButton, &QToolButton::clicked, this, &ModalLayer::close);
    header->addWidget(closeButton);
    column->addLayout(header);

    m_table->setObjectName(QStringLiteral("itemTable"));
    LiveText::setAccessibleName(m_table, translator, "Items");
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels(
        {translator.tr("Description"), translator.tr("Rate"), translator.tr("Unit"), translator.tr("Tax %")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for the whole header, which would set this column back to fitting its
    // contents.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    column->addWidget(m_table, 1);
    m_empty->setObjectName(QStringLiteral("itemsEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    LiveText::setText(m_empty, translator,
                      "No items yet: each invoice issued adds its rows, and a CSV file can be imported.");
    column->addWidget(m_empty);

    auto *actions = new QHBoxLayout;
    m_edit = new QPushButton(translator.tr("Edit\u2026"), this);
    m_edit->setObjectName(QStringLiteral("itemEdit"));
    auto *import = new QPushButton(translator.tr("Import\u2026"), this);
    import->setObjectName(QStringLiteral("itemImport"));
    actions->addWidget(m_edit);
    actions->addStretch(1);
    actions->addWidget(import);
    column->addLayout(actions);

    // Dropping the task does not stop the coroutine, which goes on and reports its own outcome.
    connect(m_edit, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto editing = editChosen(); });
    // A double click goes through the button, so it does nothing while the button is disabled.
    connect(m_table, &QTableWidget::cellDoubleClicked, m_edit, &QPushButton::click);
    connect(import, &QPushButton::clicked, this, [this] { [[maybe_unused]] auto importing = importFile(); });
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { m_edit->setEnabled(m_table->selectionModel()->hasSelection() && !m_busy); });
    connect(&workspace, &Workspace::changed, this, &ItemsScreen::fill);
    fill();
    open();
}

void ItemsScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Covers the whole layer with the window colour, so the screen behind does not show through.
    painter.fillRect(rect(), palette().color(QPalette::Window));
}

void ItemsScreen::fill()
{
    const DocumentRegister &reg = m_workspace.documentRegister();
    // A change that leaves the register's revision alone keeps the table and its selection. While
    // m_revision is 0 the table is filled regardless, so the first call also works for a register
    // at revision 0.
    if (m_revision == reg.revision() && m_revision != 0)
        return;
    m_revision = reg.revision();
    const auto &items = reg.items();
    // The rows may be about to stand for other items; a kept selection could make Edit open the
    // wrong one.
    m_table->clearSelection();
    m_table->setRowCount(int(items.size()));
    // Row r is item r of the register. editChosen() indexes by it, so sorting or filtering the
    // table would need another way to find the item.
    for (int r = 0; r < int(items.size()); ++r) {
        const ItemRecord &item = items[std::size_t(r)];
        const std::string texts[] = {item.description, numberFieldText(item.unitPrice), item.unit,
                                     item.taxRate ? numberFieldText(*item.taxRate) : std::string()};
        for (int k = 0; k < 4; ++k)
            m_table->setItem(r, k, new QTableWidgetItem(QString::fromStdString(texts[k])));
    }
    m_table->setVisible(!items.empty());
    m_empty->setVisible(items.empty());
    m_edit->setEnabled(m_table->selectionModel()->hasSelection() && !m_busy);
}

void ItemsScreen::say(const QString &text)
{
    if (m_messages)
        m_messages->showMessage(text);
}

// Asks for the changes to the chosen row, then saves them. A cancelled dialog, or a screen
// destroyed in the meantime, ends it without a save. The table is not touched here: fill()
// refreshes it when the workspace reports the change.
QCoro::Task<> ItemsScreen::editChosen()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.size() != 1 || m_busy)
        co_return;
    QPointer<ItemsScreen> self(this);
    // The dialog holds its own copy of the item, so a register that changes while it is open does
    // not alter what is being edited.
    auto *dialog =
        new ItemDialog(m_translator, m_workspace.documentRegister().items()[std::size_t(rows[0].row())], window());
    dialog->setLayoutDirection(layoutDirection());
    auto asking = runDialog(dialog);
    const int answer = co_await asking;
    const ItemRecord item = dialog->item();
    dialog->deleteLater();
    if (!self || answer != QDialog::Accepted)
        co_return;
    m_busy = true;
    auto saving = m_workspace.saveItem(item);
    const bool saved = co_await saving;
    if (!self)
        co_return;
    m_busy = false;
    say(saved ? m_translator.tr("Item saved.") : m_translator.tr("The item could not be saved."));
}

// Goes through choosing, reading and importing, and stops with a message at the first failure; a
// cancelled choice ends it silently.
QCoro::Task<> ItemsScreen::importFile()
{
    if (m_busy)
        co_return;
    QPointer<ItemsScreen> self(this);
    // No parent owns it: runFileDialog() deletes the dialog once its answer has been read.
    auto *dialog = new QFileDialog(nullptr, m_translator.tr("Import items"));
    dialog->setObjectName(QStringLiteral("itemFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilters({m_translator.tr("CSV files (*.csv)"), QStringLiteral("* (*)")});
    auto choosing = runFileDialog(dialog);
    const std::optional<QString> path = co_await choosing;
    if (!self || !path)
        co_return;
    QFile file(*path);
    QByteArray bytes;
    // One byte past the limit is enough to show that a file is too large, without loading all of
    // it. An empty result counts as a failure only if the file reports an error; a file that is
    // merely empty goes on to the import.
    if (!file.open(QIODevice::ReadOnly) ||
        ((bytes = file.read(qint64(ItemImport::maxBytes) + 1)).isEmpty() && file.error() != QFile::NoError)) {
        say(m_translator.tr("The file could not be read."));
        co_return;
    }
    m_busy = true;
    auto importing = m_workspace.importItems(bytes);
    const Workspace::ItemsImported imported = co_await importing;
    if (!self)
        co_return;
    m_busy = false;
    if (imported.read.problem != ItemImport::Problem::none) {
        say(problemText(m_translator, imported.read));
        co_return;
    }
    if (!imported.saved) {
        say(m_translator.tr("The items could not be saved."));
        co_return;
    }
    // With 12 items read and 5 of them added, this says "12 items imported, 5 of them new."
    QString text = m_translator.tr("{count} items imported, {added} of them new.",
                                   {{QStringLiteral("count"), QString::number(imported.read.items.size())},
                                    {QStringLiteral("added"), QString::number(imported.added)}});
    if (imported.read.skipped > 0)
        text +=
            QLatin1Char(' ') + m_translator.tr("{skipped} without a description were left out.",
                                               {{QStringLiteral("skipped"), QString::number(imported.read.skipped)}});
    say(text);
}

} // namespace fennick
