#pragma once

#include "TopBarAction.h"
#include "workspace/DocumentFiles.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <vector>

class QAction;
class QWidget;

namespace fennick {

class MainWindow;
class ReceivedInvoiceOpener;
class Translator;
class Workspace;

// "Save as file…", "Open file…", "Back up all documents…" and "Restore from
// backup…": the file dialogs, the question before a restore and the
// messages, around the workspace's DocumentFiles. Also opens the files that
// arrive from outside (the command line, a drop onto the window, a second
// start of the program). One of these runs at a time.
class DocumentFileActions : public QObject
{
    Q_OBJECT

public:
    DocumentFileActions(Workspace &workspace, Translator &translator, MainWindow *window, QObject *parent = nullptr);
    ~DocumentFileActions() override;

    // The entries of the top bar's overflow menu, in the current language.
    std::vector<TopBarAction> menuActions();
    DocumentFiles &files() { return m_files; }
    // Where .xml and PDF files go: received e-invoices are shown, not opened
    // as documents.
    ReceivedInvoiceOpener &receivedInvoices() { return *m_received; }

    QCoro::Task<> saveAsFile();
    QCoro::Task<> openFile();
    QCoro::Task<> backUp();
    QCoro::Task<> restoreFromBackup();
    // Opens a document file (or a received e-invoice) given by path, as
    // "Open file…" does after its dialog.
    QCoro::Task<> openPath(QString path);

private:
    bool begin();
    QWidget *window() const;
    void say(const QString &text);
    void tellOpening(const DocumentFiles::Opening &opening);

    Workspace &m_workspace;
    Translator &m_translator;
    QPointer<MainWindow> m_window;
    DocumentFiles m_files;
    ReceivedInvoiceOpener *m_received;
    bool m_running = false;
};

} // namespace fennick
