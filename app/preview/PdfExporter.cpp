#include "PdfExporter.h"

#include "SaveDialog.h"
#include "core/DocumentJson.h"
#include "core/EInvoiceFields.h"
#include "core/EInvoiceValidation.h"
#include "core/UnicodeText.h"
#include "kit/FileReveal.h"
#include "kit/LiveText.h"
#include "kit/Theme.h"
#include "kit/ThemedIcon.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "pdf/CiiWriter.h"
#include "pdf/UblWriter.h"
#include "workspace/Workspace.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace fennick {

bool writePdfFile(const QString &path, const QByteArray &bytes)
{
    const QFileInfo target(path);
    // A missing path and a directory both go on to QSaveFile, which creates the first and fails to
    // open the second.
    if (target.exists() && !target.isFile() && !target.isDir()) {
        // A pipe or a device is written into; a rename would replace it.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
    }
    QSaveFile file(path);
    // Without a successful commit the temporary file is discarded and the target stays as it was;
    // a short write stops the chain before commit is reached.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

PdfExporter::PdfExporter(Workspace &workspace, Translator &translator, TransientMessageBar *messages, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_translator(translator), m_messages(messages),
      m_dialog(std::make_unique<FileSaveDialog>(translator))
{}

// Defined here because the header only forward-declares SaveDialog, and unique_ptr needs the
// complete type to delete it.
PdfExporter::~PdfExporter() = default;

void PdfExporter::setSaveDialog(std::unique_ptr<SaveDialog> dialog)
{
    m_dialog = std::move(dialog);
}

const char *PdfExporter::refusalText(ComposeError::Reason reason)
{
    const char *pageOverflow =
        "This document cannot be made into a PDF: a text in it (the notes, an address or a description) is taller than a page. Shorten it or use fewer line breaks.";
    const char *textLimit = "This document cannot be made into a PDF: it holds more text than a PDF of it can take.";
    const char *missingPart = "This document cannot be made into a PDF: a font or a library it needs cannot be used.";
    switch (reason) {
    case ComposeError::Reason::pageOverflow:
        return pageOverflow;
    case ComposeError::Reason::textLimit:
        return textLimit;
    case ComposeError::Reason::missingPart:
        break;
    }
    return missingPart;
}

QPushButton *PdfExporter::makeButton(QWidget *screen, const Theme &theme, const QString &objectName)
{
    auto *button = new QPushButton(screen);
    button->setObjectName(objectName);
    button->setProperty("filled", true);
    LiveText::setText(button, m_translator, "Export PDF");
    LiveText::setAccessibleName(button, m_translator, "Export PDF");
    LiveText::setToolTip(button, m_translator, "Export PDF", QKeySequence(Qt::CTRL | Qt::Key_E));
    ThemedIcon::set(button, QStringLiteral("picture_as_pdf"), ThemedIcon::Role::onPrimary, 20, theme);
    // With screen as the context object the connection ends when the screen is destroyed, so the
    // lambda is not called with a dangling pointer.
    connect(button, &QPushButton::clicked, screen,
            [this, screen] { [[maybe_unused]] auto exporting = exportPdf(screen); });
    return button;
}

QCoro::Task<> PdfExporter::exportPdf(QWidget *screen)
{
    QPointer<PdfExporter> self(this);
    QPointer<QWidget> shown(screen);
    auto exporting = exportFiles(screen, Purpose::file);
    const std::optional<Written> written = co_await exporting;
    if (!self || !written || !shown || !shown->isVisible())
        co_return;
    const QString path = written->pdf.isEmpty() ? written->xml : written->pdf;
    m_messages->showMessage(written->pdf.isEmpty() ? m_translator.tr("E-invoice XML saved.")
                                                   : m_translator.tr("PDF saved."),
                            m_translator.tr("Show in folder"), [path] { FileReveal::show(path); });
}

QCoro::Task<std::optional<PdfExporter::Written>> PdfExporter::exportFiles(QWidget *screen, Purpose purpose)
{
    QPointer<PdfExporter> self(this);
    QPointer<QWidget> shown(screen);
    const auto stillShown = [&] { return shown && shown->isVisible(); };
    m_workspace.validateCurrent();
    if (!stillShown())
        co_return std::nullopt;
    std::optional<QByteArray> bytes;
    try {
        auto preparing = m_workspace.prepareExport();
        bytes = co_await preparing;
    } catch (const ComposeError &error) {
        // The composer refused the document: there is no PDF to save.
        if (self && stillShown())
            m_messages->showMessage(m_translator.tr(refusalText(error.reason())));
        co_return std::nullopt;
    } catch (const std::exception &) {
        if (self && stillShown())
            m_messages->showMessage(m_translator.tr("The PDF could not be made."));
        co_return std::nullopt;
    }
    if (!self || !bytes || !stillShown())
        co_return std::nullopt;
    // An e-invoice can also be saved as its XML alone, in either syntax: the
    // same XML the PDF carries, or the UBL of the same copy of the document.
    Written written;
    written.document = normalisedCopy(m_workspace.document(), m_workspace.clock());
    const InvoiceDocument &copy = written.document;
    const bool eInvoice = isEInvoice(copy);
    // A mail carries the PDF, and an e-invoice's XML beside it under the same
    // name: the dialog asks for the PDF alone.
    const bool forMail = purpose == Purpose::mail;
    // An XRechnung is XML alone: its XML is what the dialog offers first.
    const bool xmlFirst = !forMail && isXRechnung(copy);
    // The file types in the interface language, as the dialog around them.
    const ExportOffer pdf{m_translator.tr("All Files (*.*)"), ExportFileType::pdf};
    QList<ExportOffer> offers{pdf};
    if (xmlFirst)
        offers = {{m_translator.tr("XRechnung CII (*.xml)"), ExportFileType::cii},
                  {m_translator.tr("XRechnung UBL (*.xml)"), ExportFileType::ubl},
                  pdf};
    else if (eInvoice && !forMail)
        offers = {pdf,
                  {m_translator.tr("E-invoice XML (*.xml)"), ExportFileType::cii},
                  {m_translator.tr("Peppol BIS UBL (*.xml)"), ExportFileType::ubl}};
    QString suggested = QString::fromStdString(pdfFileName(m_workspace.document()));
    if (xmlFirst && suggested.endsWith(QStringLiteral(".pdf")))
        suggested = suggested.chopped(4) + QStringLiteral(".xml");
    auto choosing = m_dialog->chooseExportFile(suggested, offers);
    std::optional<ExportChoice> choice = co_await choosing;
    if (!self || !choice)
        co_return std::nullopt;
    // A name typed as .xml under "All Files" asks for the XML.
    if (eInvoice && !forMail && choice->type == ExportFileType::pdf &&
        choice->path.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
        choice->type = ExportFileType::cii;
    if (choice->type == ExportFileType::ubl && !xmlFirst) {
        // Peppol delivers to electronic addresses: without them there is no
        // Peppol document to save.
        if (const auto issue = validatePeppol(copy)) {
            if (stillShown())
                m_messages->showMessage(QString::fromStdString(issue->message));
            co_return std::nullopt;
        }
    }
    QByteArray xml;
    if (choice->type == ExportFileType::pdf) {
        written.pdf = choice->path;
        if (eInvoice && forMail) {
            const QString &path = choice->path;
            written.xml = (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) ? path.chopped(4) : path) +
                          QStringLiteral(".xml");
            xml = QByteArray::fromStdString(writeCii(copy));
        }
    } else {
        written.xml = choice->path;
        xml = QByteArray::fromStdString(choice->type == ExportFileType::ubl ? writeUbl(copy) : writeCii(copy));
    }
    // On a worker: a slow or network folder (or a pipe nobody reads yet)
    // must not freeze the window while the file is written and committed.
    auto writing = QtConcurrent::run([pdfPath = written.pdf, xmlPath = written.xml, pdf = *bytes, xml] {
        return (pdfPath.isEmpty() || writePdfFile(pdfPath, pdf)) && (xmlPath.isEmpty() || writePdfFile(xmlPath, xml));
    });
    const bool done = co_await writing;
    if (!self || !stillShown())
        co_return std::nullopt;
    if (!done) {
        m_messages->showMessage(written.pdf.isEmpty() ? m_translator.tr("The XML could not be saved.")
                                                      : m_translator.tr("The PDF could not be saved."));
        co_return std::nullopt;
    }
    co_return written;
}

} // namespace fennick
