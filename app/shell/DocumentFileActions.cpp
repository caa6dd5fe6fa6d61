/*
 * Runs the file commands of the menu as coroutines: each shows a dialog, waits for a path, hands
 * the work to m_files or m_received and reports in the window's message bar. The menu commands
 * share m_running, so a second one started meanwhile returns at once; openPath() stands outside
 * that lock. The object can be destroyed during any wait, so each command holds a QPointer to
 * itself and tests it before touching members again.
 */
#include "DocumentFileActions.h"

#include "MainWindow.h"
#include "ReceivedInvoiceOpener.h"
#include "ShortcutMap.h"
#include "kit/FileDialogRun.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "preview/PdfExporter.h"
#include "workspace/ReceivedInvoiceFiles.h"
#include "workspace/Workspace.h"

#include <QDateTime>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace fennick {

namespace {
// Clears the running flag however the action ends.
struct Running
{
    QPointer<DocumentFileActions> owner;
    bool &flag;
    ~Running()
    {
        if (owner)
            flag = false;
    }
};

// Builds the dialog without showing it. A second filter for all files is added, and when saving
// the dialog asks before replacing an existing file.
QFileDialog *fileDialog(const QString &title, const QString &filter, bool save)
{
    auto *dialog = new QFileDialog(nullptr, title);
    dialog->setObjectName(QStringLiteral("documentFileDialog"));
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog->setNameFilters({filter, QStringLiteral("* (*)")});
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    return dialog;
}

// "INV-0042.pdf" -> "INV-0042" + the suffix.
QString fileNameFor(const InvoiceDocument &document, const QString &suffix)
{
    QString name = QString::fromStdString(pdfFileName(document));
    // Cuts the four characters of ".pdf", so this relies on pdfFileName() ending in exactly that.
    name.chop(4);
    return name + suffix;
}
} // namespace

DocumentFileActions::DocumentFileActions(Workspace &workspace, Translator &translator, MainWindow *window,
                                         QObject *parent)
    : QObject(parent), m_workspace(workspace), m_translator(translator), m_window(window), m_files(workspace),
      m_received(new ReceivedInvoiceOpener(workspace, translator, window, this))
{}

DocumentFileActions::~DocumentFileActions() = default;

// Builds the menu entries, each with a callback that starts one of the coroutines below.
std::vector<TopBarAction> DocumentFileActions::menuActions()
{
    const auto run = [this](QCoro::Task<> (DocumentFileActions::*action)()) {
        // The task is dropped on purpose: a QCoro coroutine starts at once and carries on after
        // its Task object is destroyed. Nobody waits for the result, so the commands report their
        // own outcome.
        return [this, action] { [[maybe_unused]] auto task = (this->*action)(); };
    };
    std::vector<TopBarAction> actions = {
        {"SaveAsFile", m_translator.tr("Save as file\u2026"), QString(), run(&DocumentFileActions::saveAsFile)},
        {"OpenFile", m_translator.tr("Open file\u2026"), QString(), run(&DocumentFileActions::openFile)},
        {"BackUp", m_translator.tr("Back up all documents\u2026"), QString(), run(&DocumentFileActions::backUp)},
        {"Restore", m_translator.tr("Restore from backup\u2026"), QString(),
         run(&DocumentFileActions::restoreFromBackup)},
    };
    // These indexes follow the order of the list above: 0 is saving, 1 is opening. Moving an entry
    // there means changing them here.
    actions[0].shortcut = ShortcutMap::key(ShortcutMap::Command::saveAsFile);
    actions[1].shortcut = ShortcutMap::key(ShortcutMap::Command::openFile);
    for (TopBarAction &action : actions)
        action.menuOnly = true;
    return actions;
}

// Claims the flag shared by the menu commands, or returns false if one of them holds it. The
// caller that gets true must release it, which Running does at the end of the coroutine.
bool DocumentFileActions::begin()
{
    if (m_running)
        return false;
    m_running = true;
    return true;
}

QWidget *DocumentFileActions::window() const
{
    return m_window.data();
}

// Drops the text silently when the window is already gone, so callers need to check only that this
// object is still alive.
void DocumentFileActions::say(const QString &text)
{
    if (m_window)
        m_window->messages()->showMessage(text);
}

QCoro::Task<> DocumentFileActions::saveAsFile()
{
    if (!begin())
        co_return;
    // Taken before the first wait, while this object surely exists. After each co_await it shows
    // whether members may still be used.
    QPointer<DocumentFileActions> self(this);
    Running running{self, m_running};
    QFileDialog *dialog =
        fileDialog(m_translator.tr("Save as file"), m_translator.tr("Fennick documents (*.fennick)"), true);
    dialog->setDefaultSuffix(QStringLiteral("fennick"));
    // The current document is read here only to suggest a name, which the user can change.
    dialog->selectFile(fileNameFor(m_workspace.document(), QStringLiteral(".fennick")));
    auto choosing = runFileDialog(dialog);
    const std::optional<QString> path = co_await choosing;
    // No path means that nothing was chosen. That ends the command without a message, and Running
    // frees the flag.
    if (!self || !path)
        co_return;
    auto saving = m_files.saveFile(*path);
    const bool saved = co_await saving;
    if (self)
        say(saved ? m_translator.tr("File saved.") : m_translator.tr("The file could not be saved."));
}

QCoro::Task<> DocumentFileActions::openFile()
{
    if (!begin())
        co_return;
    QPointer<DocumentFileActions> self(this);
    Running running{self, m_running};
    QFileDialog *dialog =
        fileDialog(m_translator.tr("Open file"), m_translator.tr("Fennick documents (*.fennick)"), false);
    // Replaces the filters set by fileDialog(). The combined one comes first and is thus the one
    // in force when the dialog opens, so both kinds of file show without switching.
    dialog->setNameFilters({m_translator.tr("Documents and received e-invoices (*.fennick *.xml *.pdf)"),
                            m_translator.tr("Fennick documents (*.fennick)"),
                            m_translator.tr("Received e-invoices (*.xml *.pdf)"), QStringLiteral("* (*)")});
    auto choosing = runFileDialog(dialog);
    const std::optional<QString> path = co_await choosing;
    if (!self || !path)
        co_return;
    // The path decides the route: a received invoice goes to m_received and never reaches
    // tellOpening(). Waiting for it here, rather than just starting it, keeps the flag set until
    // that is over.
    if (ReceivedInvoiceFiles::isReceivedInvoicePath(*path)) {
        auto showing = m_received->open(*path);
        co_await showing;
        co_return;
    }
    auto opening = m_files.openFile(*path);
    const DocumentFiles::Opening opened = co_await opening;
    if (self)
        tellOpening(opened);
}

// The path is taken by value because the coroutine outlives the call: a reference could dangle
// after the first wait. It must not create a Running, since it never claimed the flag and would
// release another command's.
QCoro::Task<> DocumentFileActions::openPath(QString path)
{
    // Not held back by a dialog that is open: the file was asked for from
    // outside, and a dialog still open acts on whatever is current then.
    if (ReceivedInvoiceFiles::isReceivedInvoicePath(path)) {
        auto showing = m_received->open(path);
        co_await showing;
        co_return;
    }
    // Needed only on this route; the one above touches no member after its wait.
    QPointer<DocumentFileActions> self(this);
    auto opening = m_files.openFile(path);
    const DocumentFiles::Opening opened = co_await opening;
    if (self)
        tellOpening(opened);
}

// Turns the outcome of opening a file into one message, or none when it opened whole.
void DocumentFileActions::tellOpening(const DocumentFiles::Opening &opening)
{
    // Said in the window's message bar, where the user looks after choosing
    // or dropping a file; the status line says it too.
    using Problem = DocumentFiles::Opening::Problem;
    switch (opening.problem) {
    case Problem::none:
        // A count above zero is taken as the sign that rows were cut off, and gives the file's
        // total; zero leaves a normal opening without a message.
        if (opening.rowsInFile > 0)
            say(m_translator.tr(
                "Only the first {count} of the file's {total} line items were opened.",
                {{QStringLiteral("count"), int(maxItems)}, {QStringLiteral("total"), opening.rowsInFile}}));
        return;
    case Problem::image:
        say(m_translator.tr(
            "This is a picture, not a Fennick document. To use it as your logo, choose Add logo."));
        return;
    case Problem::empty:
        say(m_translator.tr("This file is empty: it is not a Fennick document."));
        return;
    case Problem::tooLarge:
        say(m_translator.tr("This file is too large to be a Fennick document."));
        return;
    // Three causes share one message, since for the user the result is the same.
    case Problem::missing:
    case Problem::notRegular:
    case Problem::unreadable:
        say(m_translator.tr("This file could not be read. Nothing was changed."));
        return;
    // Leaves the switch for the message below it. There is no default label, so a compiler that
    // checks enum switches can point out a Problem added later.
    case Problem::notDocument:
        break;
    }
    say(m_translator.tr("This file is not a Fennick document. Nothing was changed."));
}

QCoro::Task<> DocumentFileActions::backUp()
{
    if (!begin())
        co_return;
    QPointer<DocumentFileActions> self(this);
    Running running{self, m_running};
    QFileDialog *dialog =
        fileDialog(m_translator.tr("Back up all documents"), m_translator.tr("Backups (*.zip)"), true);
    dialog->setDefaultSuffix(QStringLiteral("zip"));
    // The ISO form, year-month-day, has no slashes that would break a file name, and backups
    // listed by name then sort by day.
    const QString day = QDate::currentDate().toString(Qt::ISODate);
    dialog->selectFile(QStringLiteral("fennick-backup-%1.zip").arg(day));
    auto choosing = runFileDialog(dialog);
    const std::optional<QString> path = co_await choosing;
    if (!self || !path)
        co_return;
    auto writing = m_files.backUp(*path);
    const bool written = co_await writing;
    if (self)
        say(written ? m_translator.tr("Backup saved.") : m_translator.tr("The backup could not be saved."));
}

// Reads the backup, works out what restoring would do, asks, and only then restores. Until the
// question is answered with Restore, each way out leaves before m_files.restore() is called.
QCoro::Task<> DocumentFileActions::restoreFromBackup()
{
    if (!begin())
        co_return;
    QPointer<DocumentFileActions> self(this);
    Running running{self, m_running};
    QFileDialog *dialog = fileDialog(m_translator.tr("Restore from backup"), m_translator.tr("Backups (*.zip)"), false);
    auto choosing = runFileDialog(dialog);
    const std::optional<QString> path = co_await choosing;
    if (!self || !path)
        co_return;
    auto reading = m_files.readBackup(*path);
    DocumentFiles::BackupReading backup = co_await reading;
    if (!self)
        co_return;
    // Tested apart from the other problems because here the system lacks a library and the chosen
    // file is not to blame.
    if (backup.problem == BackupArchive::Problem::unavailable) {
        say(m_translator.tr("Backups cannot be read on this system: libzip is missing. Nothing was changed."));
        co_return;
    }
    if (backup.problem != BackupArchive::Problem::none) {
        say(backup.problem == BackupArchive::Problem::notBackup
                ? m_translator.tr("This file is not a Fennick backup. Nothing was changed.")
                : m_translator.tr("This backup is damaged or unsafe to read. Nothing was changed."));
        co_return;
    }

    RestorePlan plan = m_files.planRestore(backup.documents);
    // The plan is made from the documents that could be read, so the unreadable ones are added to
    // both counts. With 12 planned, 2 of them left out, and 3 not read, the question speaks of 15
    // in the backup and 5 left out.
    plan.inBackup += backup.notRead;
    plan.leftOut += backup.notRead;
    // A timestamp that parses is shown in the user's locale; one that does not is shown just as
    // the backup has it, so it does not stop the restore.
    const auto madeAt = parseIsoTimestamp(backup.createdAt.toStdString());
    const QString date =
        madeAt ? QLocale().toString(QDateTime(QDate(madeAt->date.year, madeAt->date.month, madeAt->date.day),
                                              QTime(madeAt->hour, madeAt->minute, madeAt->second)),
                                    QLocale::ShortFormat)
               : backup.createdAt;
    QString text = m_translator.tr(
        "Backup from {date}. Documents in it: {count}. They will be added to the documents saved on this device.",
        {{QStringLiteral("date"), date}, {QStringLiteral("count"), plan.inBackup}});
    // This paragraph and the next are added only when they apply, so a restore that loses and
    // replaces nothing asks a short question.
    if (plan.leftOut > 0)
        text +=
            QStringLiteral("\n\n") +
            m_translator.tr(
                "Documents that will not fit: {count}. The list keeps the last {limit}, so the oldest are left out; save those you need as files first.",
                {{QStringLiteral("count"), plan.leftOut},
                 {QStringLiteral("limit"), m_workspace.profile().historyLimit}});
    if (!plan.replaced.empty()) {
        QStringList numbers;
        for (const std::string &number : plan.replaced)
            numbers << QString::fromStdString(number);
        text += QStringLiteral("\n\n") +
                m_translator.tr("Saved documents a newer copy from the backup will replace: {count} ({numbers}).",
                                {{QStringLiteral("count"), int(plan.replaced.size())},
                                 {QStringLiteral("numbers"), QLocale().createSeparatedList(numbers)}});
    }
    auto *question = new QMessageBox(QMessageBox::Question, m_translator.tr("Restore from backup"), text,
                                     QMessageBox::Cancel, window());
    question->setObjectName(QStringLiteral("restoreQuestion"));
    question->setWindowModality(Qt::WindowModal);
    QPushButton *restore = question->addButton(m_translator.tr("Restore"), QMessageBox::AcceptRole);
    restore->setObjectName(QStringLiteral("restoreButton"));
    // Enter therefore confirms, while Escape picks the Cancel button.
    question->setDefaultButton(restore);
    // The box is a child of the window and is deleted with it, which can happen during the wait.
    // The pointer is then null, and that counts as not confirmed.
    QPointer<QMessageBox> asked(question);
    auto answering = runDialog(question);
    co_await answering;
    const bool confirmed = asked && asked->clickedButton() == restore;
    // Deleted later rather than at once, because this code may be resumed from within one of the
    // box's own signals.
    if (asked)
        asked->deleteLater();
    if (!self || !confirmed)
        co_return;
    // The plan served only the question; restoring gets the documents themselves. They are moved
    // because nothing reads the backup afterwards. No member is used after the wait, so self needs
    // no further test, and Running makes its own.
    auto restoring = m_files.restore(std::move(backup.documents), std::move(backup.registerBytes));
    co_await restoring;
}

} // namespace fennick
