/*
 * Asks where to save without blocking: the coroutine suspends until the dialog finishes, then
 * gives the chosen path, or nothing when it was cancelled.
 */
#include "SaveDialog.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace fennick {

QCoro::Task<std::optional<QString>> FileSaveDialog::chooseFile(QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(nullptr, QStringLiteral("Save File"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilter(QStringLiteral("All Files (*.*)"));
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->selectFile(suggestedName);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog->open();
    auto finishing = qCoro(dialog.data(), &QDialog::finished);
    const int result = co_await finishing;
    // The dialog deletes itself on closing, and the QPointer turns null once it is gone, so it is
    // tested before use.
    if (!dialog || result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

} // namespace fennick
