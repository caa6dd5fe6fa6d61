#pragma once

#include "core/InvoiceDocument.h"
#include "pdf/ComposeError.h"
#include "pdf/PdfFileName.h"

#include <QCoro/QCoroTask>
#include <QObject>

class QByteArray;
class QPushButton;
class QString;

#include <memory>
#include <string>

namespace fennick {

class SaveDialog;
struct Theme;
class TransientMessageBar;
class Translator;
class Workspace;

// Writes the PDF whole: beside the target and renamed over it, so a failed
// write never leaves half a PDF or spoils the file it replaces; a pipe or a
// device is written into directly. Blocks: call it on a worker.
bool writePdfFile(const QString &path, const QByteArray &bytes);

// Export PDF: validate, record the document in the saved list and compose it
// (prepareExport), ask where to save, write the file and say "PDF saved.".
// The file is written beside its target and renamed over it, so a failed
// write never leaves half a PDF or spoils the file it was replacing.
class PdfExporter : public QObject
{
    Q_OBJECT

public:
    PdfExporter(Workspace &workspace, Translator &translator, TransientMessageBar *messages, QObject *parent = nullptr);
    ~PdfExporter() override;

    // `screen` holds the pressed button; nothing is shown once it is gone.
    QCoro::Task<> exportPdf(QWidget *screen);

    // What an export wrote: the PDF, or the XML alone (an e-invoice saved as
    // XML), or, for a mail, the PDF with an e-invoice's XML beside it.
    struct Written
    {
        QString pdf;
        QString xml;
        InvoiceDocument document; // the normalised copy that was exported
    };
    enum class Purpose
    {
        file, // the user's choice of the PDF or the XML
        mail  // the PDF and, for an e-invoice, its XML under the same name
    };
    // The export up to the written files; nothing when it stopped (the
    // message bar has said why, or the user cancelled).
    QCoro::Task<std::optional<Written>> exportFiles(QWidget *screen, Purpose purpose);
    void setSaveDialog(std::unique_ptr<SaveDialog> dialog);
    TransientMessageBar *messages() const { return m_messages; }
    // The "Export PDF" button of a screen: it exports with that screen.
    QPushButton *makeButton(QWidget *screen, const Theme &theme, const QString &objectName);
    // Why a document cannot be made into a PDF, in English words for tr():
    // the preview and the export say the same.
    static const char *refusalText(ComposeError::Reason reason);

private:
    Workspace &m_workspace;
    Translator &m_translator;
    TransientMessageBar *m_messages;
    std::unique_ptr<SaveDialog> m_dialog;
};

} // namespace fennick
