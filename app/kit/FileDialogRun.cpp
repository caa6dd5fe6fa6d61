/*
 * Turns a dialog's finished signal into an awaitable result, guarding with a QPointer against the
 * dialog being destroyed during the wait.
 */
#include "FileDialogRun.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QPointer>

namespace fennick {

QCoro::Task<int> runDialog(QDialog *dialog)
{
    QPointer<QDialog> shown(dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    auto finishing = qCoro(dialog, &QDialog::finished);
    const int result = co_await finishing;
    co_return shown ? result : int(QDialog::Rejected);
}

QCoro::Task<std::optional<QString>> runFileDialog(QFileDialog *dialog)
{
    QPointer<QFileDialog> shown(dialog);
    auto running = runDialog(dialog);
    const int result = co_await running;
    if (!shown)
        co_return std::nullopt;
    // Read before the deletion is scheduled; a cancelled dialog passes through here too, so it is
    // deleted as well.
    const QStringList files = shown->selectedFiles();
    shown->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace fennick
