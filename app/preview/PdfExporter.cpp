#include "PdfExporter.h"

#include "SaveDialog.h"
#include "core/DocumentJson.h"
#include "core/EInvoiceFields.h"
#include "core/UnicodeText.h"
#include "kit/MaterialIcon.h"
#include "kit/Theme.h"
#include "kit/TransientMessageBar.h"
#include "kit/Translator.h"
#include "pdf/CiiWriter.h"
#include "workspace/Workspace.h"

#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QWidget>

namespace fennick {

PdfExporter::PdfExporter(Workspace &workspace, Translator &translator, TransientMessageBar *messages, QObject *parent)
    : QObject(parent), m_workspace(workspace), m_translator(translator), m_messages(messages),
      m_dialog(std::make_unique<FileSaveDialog>())
{}

PdfExporter::~PdfExporter() = default;

void PdfExporter::setSaveDialog(std::unique_ptr<SaveDialog> dialog)
{
    m_dialog = std::move(dialog);
}

QPushButton *PdfExporter::makeButton(QWidget *screen, const Theme &theme, const QString &objectName)
{
    auto *button = new QPushButton(m_translator.tr("Export PDF"), screen);
    button->setObjectName(objectName);
    button->setProperty("filled", true);
    button->setIcon(MaterialIcon::icon(QStringLiteral("picture_as_pdf"), theme.onPrimary, 20));
    button->setAccessibleName(button->text());
    connect(button, &QPushButton::clicked, screen,
            [this, screen] { [[maybe_unused]] auto exporting = exportPdf(screen); });
    return button;
}

QCoro::Task<> PdfExporter::exportPdf(QWidget *screen)
{
    QPointer<PdfExporter> self(this);
    QPointer<QWidget> shown(screen);
    const auto stillShown = [&] { return shown && shown->isVisible(); };
    m_workspace.validateCurrent();
    if (!stillShown())
        co_return;
    std::optional<QByteArray> bytes;
    try {
        auto preparing = m_workspace.prepareExport();
        bytes = co_await preparing;
    } catch (const std::exception &) {
        // The composition failed: there is no PDF to save.
        if (self && stillShown())
            m_messages->showMessage(m_translator.tr("The PDF could not be made."));
        co_return;
    }
    if (!self || !bytes || !stillShown())
        co_return;
    // An e-invoice can also be saved as its XML alone: the same XML the PDF
    // carries, made from the same copy of the document.
    const bool offerXml = isEInvoice(m_workspace.document());
    QByteArray xml;
    if (offerXml)
        xml = QByteArray::fromStdString(writeCii(normalisedCopy(m_workspace.document(), m_workspace.clock())));
    auto choosing = m_dialog->chooseExportFile(QString::fromStdString(pdfFileName(m_workspace.document())), offerXml);
    const std::optional<QString> path = co_await choosing;
    if (!self || !path)
        co_return;
    const bool asXml = offerXml && path->endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive);
    const QByteArray &data = asXml ? xml : *bytes;
    QSaveFile file(*path);
    const bool written = file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
    if (!stillShown())
        co_return;
    if (asXml)
        m_messages->showMessage(written ? m_translator.tr("E-invoice XML saved.")
                                        : m_translator.tr("The XML could not be saved."));
    else
        m_messages->showMessage(written ? m_translator.tr("PDF saved.")
                                        : m_translator.tr("The PDF could not be saved."));
}

} // namespace fennick
