/*
 * Asks where an export should be written and which file type to write there. SaveDialog's default
 * derives the type from the extension of the chosen path, while FileSaveDialog derives it from the
 * filter selected in a Qt dialog. With fewer than two offers there is no type to pick, so
 * FileSaveDialog falls back on its plain chooseFile. Both are coroutines that suspend while the
 * dialog is open and give nullopt when no path was chosen.
 */
#include "SaveDialog.h"

#include "kit/FileDialogRun.h"
#include "kit/Translator.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>

namespace fennick {

namespace {
// Both XML syntaxes share one extension, so a path ending in xml cannot tell cii from ubl; the
// type has to travel beside the path in ExportChoice.
QString suffixOf(ExportFileType type)
{
    return type == ExportFileType::pdf ? QStringLiteral("pdf") : QStringLiteral("xml");
}
} // namespace

QCoro::Task<std::optional<QString>> FileSaveDialog::chooseFile(QString suggestedName)
{
    auto *dialog = new QFileDialog(nullptr, m_translator.tr("Save File"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(m_translator.tr("All Files (*.*)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(suggestedName);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    auto running = runFileDialog(dialog);
    co_return co_await running;
}

QCoro::Task<std::optional<ExportChoice>> SaveDialog::chooseExportFile(QString suggestedName, QList<ExportOffer> offers)
{
    auto choosing = chooseFile(suggestedName);
    const std::optional<QString> path = co_await choosing;
    if (!path)
        co_return std::nullopt;
    ExportChoice choice{*path, ExportFileType::pdf};
    // With offers pdf, ubl, cii, the path "INV-7.XML" gives ubl, the first offer that is not the
    // PDF. If no XML is offered, the type stays pdf.
    if (path->endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive)) {
        for (const ExportOffer &offer : offers) {
            if (offer.type != ExportFileType::pdf) {
                choice.type = offer.type;
                break;
            }
        }
    }
    co_return choice;
}

QCoro::Task<std::optional<ExportChoice>> FileSaveDialog::chooseExportFile(QString suggestedName,
                                                                          QList<ExportOffer> offers)
{
    if (offers.size() < 2) {
        auto choosing = chooseFile(suggestedName);
        const std::optional<QString> path = co_await choosing;
        if (!path)
            co_return std::nullopt;
        // An empty list of offers counts as a PDF export.
        co_return ExportChoice{*path, offers.isEmpty() ? ExportFileType::pdf : offers.front().type};
    }
    // At least two offers from here on, so front() is valid. The first offer sets the starting
    // filter and extension together.
    QStringList filters;
    for (const ExportOffer &offer : offers)
        filters << offer.filter;
    auto *dialog = new QFileDialog(nullptr, m_translator.tr("Save File"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.front());
    dialog->setDefaultSuffix(suffixOf(offers.front().type));
    dialog->selectFile(suggestedName);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    // Picking a type turns the suggested name and the added extension to its
    // own, and back.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, offers](const QString &filter) {
        for (const ExportOffer &offer : offers) {
            if (offer.filter != filter)
                continue;
            const QString suffix = suffixOf(offer.type);
            dialog->setDefaultSuffix(suffix);
            const QStringList chosen = dialog->selectedFiles();
            if (!chosen.isEmpty()) {
                const QFileInfo info(chosen.front());
                // completeBaseName drops only the last extension: "2024.07-Acme.pdf" becomes
                // "2024.07-Acme.xml".
                dialog->selectFile(info.completeBaseName() + QLatin1Char('.') + suffix);
            }
        }
    });
    // The dialog can be destroyed while this coroutine is suspended; the QPointer then turns null
    // and the export counts as cancelled.
    QPointer<QFileDialog> shown(dialog);
    auto running = runDialog(dialog);
    const int result = co_await running;
    if (!shown)
        co_return std::nullopt;
    // Read before the dialog goes.
    const QStringList files = shown->selectedFiles();
    const QString filter = shown->selectedNameFilter();
    // Reached on accept and on cancel alike, so either way the dialog is released.
    shown->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    // The filter text is the only link back to the offer, so each offer needs its own. The
    // extension typed by the user does not change the type here.
    ExportChoice choice{files.first(), offers.front().type};
    for (const ExportOffer &offer : offers) {
        if (offer.filter == filter)
            choice.type = offer.type;
    }
    co_return choice;
}

} // namespace fennick
