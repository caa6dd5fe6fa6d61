#include "SaveDialog.h"

#include "kit/FileDialogRun.h"

#include <QFileDialog>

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

} // namespace fennick
