#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class QWidget;

namespace fennick {

class TransientMessageBar;
class Translator;
class Workspace;

// Print: the current document composed as for export, the system print
// dialog (the page range, copies, the queue), then the pages at 100 % on
// paper of their own size. A CUPS queue takes the PDF's bytes themselves
// (CupsPrintJob); any other printer gets the pages rasterised at its
// resolution on a worker (RasterPrintJob) with a progress dialog whose
// Cancel stops the job cleanly. One print runs at a time.
class DocumentPrinter : public QObject
{
    Q_OBJECT

public:
    DocumentPrinter(Workspace &workspace, Translator &translator, TransientMessageBar *messages,
                    QObject *parent = nullptr);

    QCoro::Task<> print(QWidget *screen);
    bool printing() const { return m_printing; }

Q_SIGNALS:
    // After the job went to the print system, was cancelled or failed.
    void finished();

private:
    QCoro::Task<> printWhole(QWidget *screen);

    Workspace &m_workspace;
    Translator &m_translator;
    TransientMessageBar *m_messages;
    bool m_printing = false;
};

} // namespace fennick
