#include "SaveDialog.h"

#include "kit/FileDialogRun.h"

#include <QFileDialog>
#include <QFileInfo>

namespace fennick {

QCoro::Task<std::optional<QString>> FileSaveDialog::chooseFile(QString suggestedName)
{
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Save File"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("All Files (*.*)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(suggestedName);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    auto running = runFileDialog(dialog);
    co_return co_await running;
}

QCoro::Task<std::optional<QString>> SaveDialog::chooseExportFile(QString suggestedName, bool, bool)
{
    auto choosing = chooseFile(suggestedName);
    co_return co_await choosing;
}

QCoro::Task<std::optional<QString>> FileSaveDialog::chooseExportFile(QString suggestedName, bool offerXml,
                                                                     bool xmlFirst)
{
    if (!offerXml) {
        auto choosing = chooseFile(suggestedName);
        co_return co_await choosing;
    }
    const QString all = QStringLiteral("All Files (*.*)");
    const QString xml = xmlFirst ? QStringLiteral("XRechnung XML (*.xml)") : QStringLiteral("E-invoice XML (*.xml)");
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Save File"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(xmlFirst ? QStringList{xml, all} : QStringList{all, xml});
    dialog->selectNameFilter(xmlFirst ? xml : all);
    dialog->setDefaultSuffix(xmlFirst ? QStringLiteral("xml") : QStringLiteral("pdf"));
    dialog->selectFile(suggestedName);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    // Picking the XML type turns the suggested name and the added extension
    // to .xml, and back.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog, xml](const QString &filter) {
        const QString suffix = filter == xml ? QStringLiteral("xml") : QStringLiteral("pdf");
        dialog->setDefaultSuffix(suffix);
        const QStringList chosen = dialog->selectedFiles();
        if (!chosen.isEmpty()) {
            const QFileInfo info(chosen.front());
            dialog->selectFile(info.completeBaseName() + QLatin1Char('.') + suffix);
        }
    });
    auto running = runFileDialog(dialog);
    co_return co_await running;
}

} // namespace fennick
